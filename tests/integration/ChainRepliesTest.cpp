// Every multi-step chain against a processor that answers twice, and against one that sends
// a reply nobody asked for: the chain takes only the reply it waits for, ends once, and
// leaves the model, the processor and the files as a healthy exchange would.
#include "tests/integration/EditorFixture.h"
#include "tests/integration/TransferSupport.h"

#include "dialogs/TfmProcess.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

using namespace transfer;

namespace {

enum class Chain { ConnectRead, Store, Recall, Upload, Download, PresetFile };
enum class Fault { Duplicate, Stray };

struct ChainCase {
    const char* name;
    Chain chain;
    Fault fault;
};

void PrintTo(const ChainCase& c, std::ostream* os) {
    *os << c.name;
}

// 50 bytes that no preset of these tests holds, behind the block or index byte.
BSTM junkPayload(std::uint8_t first) {
    BSTM p{first};
    p.insert(p.end(), 50, 0xEE);
    return p;
}

// The stray each chain is tested with: a reply of the chain's own kind, naming an index the
// chain does not wait for at that moment.
SimStrayReply strayFor(Chain chain) {
    switch (chain) {
    case Chain::ConnectRead: // the last name while the first is awaited
        return {Mcs::MCS_GET_PRESET_NUMBER, 1, Mcs::REPLY_PRESET_NAME, junkPayload(29)};
    case Chain::Store: // the last parameter block while an acknowledgement is awaited
        return {Mcs::PRESETNAME, 1, Mcs::MCS_PARAMETER_BLOCK, junkPayload(12)};
    case Chain::Recall: // a parameter block before the recall is acknowledged
        return {Mcs::MCS_RECALL_PRESET, 1, Mcs::MCS_PARAMETER_BLOCK, junkPayload(5)};
    case Chain::Upload: // U04's last block again while U05 is being selected
        return {Mcs::MCS_READ_PRESET_BLOCK, 12, Mcs::REPLY_PRESET_BLOCK, junkPayload(11)};
    case Chain::Download: // a last-block reply before any record is written
        return {Mcs::MCS_DOWNLOAD_START, 1, Mcs::REPLY_DOWNLOAD, {11}};
    case Chain::PresetFile: // a parameter block in the middle of the stream
        return {Mcs::GAIN, 1, Mcs::MCS_PARAMETER_BLOCK, junkPayload(12)};
    }
    return {};
}

class ChainRepliesTest : public EditorFixture, public ::testing::WithParamInterface<ChainCase> {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        ASSERT_TRUE(dir_.isValid());
        storeFourAndFive(sim_);
    }

    SimFaults faults() const {
        SimFaults f;
        if (GetParam().fault == Fault::Duplicate)
            f.duplicate = true;
        else
            f.stray = strayFor(GetParam().chain);
        return f;
    }

    // Lets duplicate and stray replies arrive and be handled: the simulator writes them
    // before it reads the next level poll. Once the link is closed its worker has ended,
    // so all it passed on is already queued.
    void settle() {
        if (editor().session().HasOpenLink())
            ASSERT_TRUE(waitPollRoundTrips());
        else
            QCoreApplication::sendPostedEvents();
    }

    // Counts the chain's ends from now on: a late reply taken as the awaited one would run the
    // chain's last step again.
    void watchChainEnds() {
        progressClosed_ = std::make_unique<QSignalSpy>(&editor().session().exchange(),
                                                       &DeviceExchange::progressClosed);
    }
    int chainEnds() const { return progressClosed_ ? int(progressClosed_->count()) : -1; }

    // What a chain sent, without level requests and polls.
    std::vector<Request> sent() { return requests(sim_); }

    QTemporaryDir dir_;
    std::unique_ptr<QSignalSpy> progressClosed_;
};

} // namespace

TEST_P(ChainRepliesTest, TakesOnlyTheAwaitedReply) {
    const Chain chain = GetParam().chain;
    if (chain == Chain::ConnectRead) {
        sim_.setFaults(faults());
        startEditor();
        watchChainEnds();
        ASSERT_TRUE(waitConnectedAndRead());
        settle();
        EXPECT_EQ(sim_.requestCount(Mcs::MCS_GET_PRESET_NAME), 30) << "each name read once";
        EXPECT_EQ(sim_.requestCount(Mcs::MCS_READ_PARAMETERS), 13) << "one read of 13 blocks";
        const PresetImage& model = editor().model().GetImage();
        EXPECT_TRUE(sameBytes(model, sim_.currentImage(), 2, Preset::Size));
        EXPECT_EQ(editor().label("lbPstName")->text(), "Live          ");
        for (int i = 0; i < 30; ++i)
            EXPECT_EQ(editor().model().IsPresetUsed(i), i == 3 || i == 4) << i;
        EXPECT_TRUE(chainEnded());
        EXPECT_EQ(chainEnds(), 1) << "the read ended once";
        return;
    }

    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    quiet();
    LUnitControl& m = editor().model();
    const PresetImage before = m.GetImage();
    sim_.setFaults(faults());
    watchChainEnds();

    switch (chain) {
    case Chain::Store: {
        const std::string name = nameBytes("Stored");
        editor().StorePreset(8, reinterpret_cast<const std::uint8_t*>(name.data()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return chainEnded(); }, 15000));
        settle();
        PresetImage want = before;
        std::copy(name.begin(), name.end(), want.begin() + Preset::NameOffset);
        EXPECT_EQ(m.GetImage(), want) << "only the name changes";
        std::vector<int> codes;
        for (const Request& r : sent())
            codes.push_back(r.code);
        EXPECT_EQ(codes, (std::vector<int>{Mcs::PRESETNAME, Mcs::MCS_STORE_PRESET}));
        EXPECT_EQ(sim_.requestCount(Mcs::MCS_STORE_PRESET), 1);
        EXPECT_TRUE(sim_.isPresetUsed(9));
        break;
    }
    case Chain::Recall: {
        editor().RecallPreset(5);
        ASSERT_TRUE(QTest::qWaitFor([&] { return chainEnded(); }, 15000));
        settle();
        std::vector<Request> want = {{Mcs::MCS_RECALL_PRESET, 5, -1}};
        for (int b = 0; b < 13; ++b)
            want.push_back({Mcs::MCS_READ_PARAMETERS, b, -1});
        EXPECT_EQ(sent(), want) << "one read of 13 blocks after the acknowledgement";
        EXPECT_TRUE(sameBytes(m.GetImage(), sim_.currentImage(), 2, Preset::Size));
        EXPECT_EQ(editor().label("lbPstName")->text(), "Five          ");
        break;
    }
    case Chain::Upload: {
        env_->nextSaveFile = dir_.filePath("unit.unt");
        editor().UploadClick();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QFileInfo::exists(dir_.filePath("unit.unt")) && chainEnded(); }, 15000));
        settle();
        std::vector<Request> want = {{Mcs::READ_EEPROM, 0, 0}};
        for (int n : {4, 5}) {
            want.push_back({Mcs::MCS_SELECT_PRESET, n, -1});
            for (int b = 0; b < 12; ++b)
                want.push_back({Mcs::MCS_READ_PRESET_BLOCK, b, -1});
        }
        EXPECT_EQ(sent(), want);
        ASSERT_NO_FATAL_FAILURE(
            expectRecordsHoldStoredPresets(dir_.filePath("unit.unt"), sim_, {4, 5}));
        break;
    }
    case Chain::Download: {
        QSignalSpy downloadFinished(&editor().session().exchange(),
                                    &DeviceExchange::downloadFinished);
        const PresetImage one = editedImage(1, "One");
        const PresetImage five = editedImage(15, "Fifteen");
        ASSERT_TRUE(writeFile(dir_.filePath("d.unt"), unitFileBytes({{1, one}, {5, five}}, {})));
        sim_.setPreset(4, FactoryPresetBlock(), false);
        sim_.setPreset(5, FactoryPresetBlock(), false);
        env_->nextOpenFile = dir_.filePath("d.unt");
        editor().DownloadClick();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return sim_.requestCount(Mcs::MCU_RESET) >= 1 && !editor().session().HasOpenLink();
            },
            15000));
        settle();
        std::vector<Request> want = {{Mcs::MCS_DOWNLOAD_START, -1, -1}, {Mcs::WRITE_EEPROM, 1, 0}};
        for (int preset : {0, 4})
            for (int b = 0; b < 12; ++b)
                want.push_back({Mcs::DOWNLOAD, b, preset});
        want.push_back({Mcs::MCU_RESET, -1, -1});
        EXPECT_EQ(sent(), want) << "every record whole, one reset";
        for (const auto& [n, img] : {std::pair{1, one}, std::pair{5, five}}) {
            SCOPED_TRACE(n);
            PresetImage expected = img;
            expected[Preset::MarkerOffset] = UnitFile::StoredMarker;
            EXPECT_TRUE(sim_.isPresetUsed(n));
            EXPECT_TRUE(sameBytes(sim_.presetImage(n), expected, 0, 600));
        }
        EXPECT_EQ(downloadFinished.count(), 1) << "the download ran to its end once";
        EXPECT_TRUE(editor().isEnabled());
        break;
    }
    case Chain::PresetFile: {
        const PresetImage file = editedImage(8, "From file");
        ASSERT_TRUE(writeFile(dir_.filePath("p.prs"), presetFileBytes(file)));
        env_->nextOpenFile = dir_.filePath("p.prs");
        editor().OpenClick();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return editor().session().exchange().UnfinishedOperations().empty() &&
                       sim_.requestCount(Mcs::MUTE) == 9;
            },
            15000));
        settle();
        PresetImage want = before;
        std::copy(file.begin() + 2, file.begin() + 600, want.begin() + 2);
        EXPECT_EQ(m.GetImage(), want) << "the file, and nothing else, reaches the model";
        EXPECT_TRUE(sameBytes(sim_.currentImage(), file, 2, 600));
        EXPECT_FALSE(fmProcess->isVisible());
        break;
    }
    case Chain::ConnectRead:
        break;
    }
    EXPECT_EQ(chainEnds(), 1) << "the chain ended once";
}

INSTANTIATE_TEST_SUITE_P(
    EveryChain, ChainRepliesTest,
    ::testing::Values(ChainCase{"ConnectReadDuplicated", Chain::ConnectRead, Fault::Duplicate},
                      ChainCase{"ConnectReadStray", Chain::ConnectRead, Fault::Stray},
                      ChainCase{"StoreDuplicated", Chain::Store, Fault::Duplicate},
                      ChainCase{"StoreStray", Chain::Store, Fault::Stray},
                      ChainCase{"RecallDuplicated", Chain::Recall, Fault::Duplicate},
                      ChainCase{"RecallStray", Chain::Recall, Fault::Stray},
                      ChainCase{"UploadDuplicated", Chain::Upload, Fault::Duplicate},
                      ChainCase{"UploadStray", Chain::Upload, Fault::Stray},
                      ChainCase{"DownloadDuplicated", Chain::Download, Fault::Duplicate},
                      ChainCase{"DownloadStray", Chain::Download, Fault::Stray},
                      ChainCase{"PresetFileDuplicated", Chain::PresetFile, Fault::Duplicate},
                      ChainCase{"PresetFileStray", Chain::PresetFile, Fault::Stray}),
    [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });
