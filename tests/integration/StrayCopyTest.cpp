// A processor that sends one reply twice, the copy some 30 ms later, and loses its answer to
// the next request: the copy arrives while that request waits. It names another request, so
// it is not that request's answer; the request is asked again and the chain completes with
// what the processor holds. (Seen on connecting: the read hung for good on "Upload parameters
// now , please wait...".)
#include "tests/integration/EditorFixture.h"
#include "tests/integration/TransferSupport.h"

#include "dialogs/TfmProcess.h"
#include "dialogs/TfmRecallPreset.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <iostream>
#include <ostream>

using namespace transfer;

namespace {

enum class Chain { ConnectRead, Upload };

struct StrayCopyCase {
    const char* name;
    Chain chain;
    SimStrayCopy fault;
    int asks; // requests for the lost answer's index or block in the whole chain
};

void PrintTo(const StrayCopyCase& c, std::ostream* os) {
    *os << c.name;
}

class StrayCopyTest : public EditorFixture, public ::testing::WithParamInterface<StrayCopyCase> {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        ASSERT_TRUE(dir_.isValid());
        storeFourAndFive(sim_); // U04's name is the one whose answer is lost in the name case
    }

    SimFaults faults() const {
        SimFaults f;
        f.strayCopy = GetParam().fault;
        return f;
    }

    // How often the simulator was asked for this index or block.
    int asked(std::uint8_t code, int index) const {
        int n = 0;
        for (const SimLogEntry& e : sim_.log())
            if (e.code == code && !e.payload.empty() && e.payload[0] == index) ++n;
        return n;
    }

    QTemporaryDir dir_;
};

} // namespace

TEST_P(StrayCopyTest, ChainCompletesWithWhatTheProcessorHolds) {
    const StrayCopyCase& c = GetParam();
    const int lostIndex = c.fault.occurrence; // the request after the copied one's
    QElapsedTimer took;
    if (c.chain == Chain::ConnectRead) {
        sim_.setFaults(faults());
        startEditor();
        took.start();
        ASSERT_TRUE(waitConnectedAndRead(30000)) << "the read never completed";
        const PresetImage& model = editor().model().GetImage();
        EXPECT_TRUE(sameBytes(model, sim_.currentImage(), 2, Preset::Size));
        EXPECT_EQ(editor().label("lbPstName")->text(), "Live          ");
        EXPECT_EQ(fmRecallPreset->RowText(4), "     U04=  Four          ");
        EXPECT_EQ(fmRecallPreset->RowText(5), "     U05=  Five          ");
        for (int i = 0; i < 30; ++i)
            EXPECT_EQ(editor().model().IsPresetUsed(i), i == 3 || i == 4) << i;
    } else {
        startEditor();
        ASSERT_TRUE(waitConnectedAndRead());
        ASSERT_TRUE(waitPollRoundTrips(1));
        sim_.clearLog();
        sim_.setFaults(faults());
        env_->nextSaveFile = dir_.filePath("unit.unt");
        took.start();
        editor().UploadClick();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QFileInfo::exists(dir_.filePath("unit.unt")) && !fmProcess->isVisible(); },
            30000))
            << "the upload never completed";
        ASSERT_NO_FATAL_FAILURE(
            expectRecordsHoldStoredPresets(dir_.filePath("unit.unt"), sim_, {4, 5}));
    }
    // Asked twice: once lost, once answered. A stray copy taken as the answer would have
    // moved the chain on without it, or stalled it.
    EXPECT_EQ(asked(c.fault.afterRequest, lostIndex), c.asks)
        << "the lost answer was asked for again";
    EXPECT_EQ(sim_.counters().repliesDropped, 1);
    std::cout << "[ figures  ] " << c.name << ": completed in " << took.elapsed() << " ms\n";
}

INSTANTIATE_TEST_SUITE_P(
    EveryRead, StrayCopyTest,
    ::testing::Values(
        // The answer to name 2 twice, name 3's lost.
        StrayCopyCase{"PresetNames", Chain::ConnectRead, {Mcs::MCS_GET_PRESET_NAME, 3, 30}, 2},
        // The answer to parameter block 4 twice, block 5's lost.
        StrayCopyCase{"ParameterBlocks", Chain::ConnectRead, {Mcs::MCS_READ_PARAMETERS, 5, 30}, 2},
        // The answer to U04's block 3 twice, block 4's lost (U05's block 4 is asked once).
        StrayCopyCase{"StoredPresetBlocks", Chain::Upload, {Mcs::MCS_READ_PRESET_BLOCK, 4, 30}, 3}),
    [](const ::testing::TestParamInfo<StrayCopyCase>& info) {
        return std::string(info.param.name);
    });
