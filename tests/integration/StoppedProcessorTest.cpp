// A processor that stops answering after a chain has ended is noticed as soon as on a link that
// ran no chain: each chain's longer reply time-out ends with the chain, finished or failed, so
// after Link -> Set, a recall or a store the link ends within the online time-out's re-sends,
// and the edits typed meanwhile are named as unconfirmed.
#include "tests/integration/EditorFixture.h"
#include "tests/integration/MenuClick.h"
#include "tests/integration/TransferSupport.h"

#include "dialogs/PresetListDialog.h"
#include "dialogs/TfmCopy.h"
#include "dialogs/TfmProcess.h"
#include "dialogs/TfmRecallPreset.h"
#include "dialogs/TfmStoreName.h"
#include "dialogs/TfmStorePreset.h"
#include "editors/dynamics/TfmLinkSel.h"
#include "platform/BitmapButton.h"

#include <QComboBox>
#include <QTableWidget>
#include <QTemporaryDir>

#include <ostream>

using namespace transfer;

namespace {

// A serial link that ran no chain notices a stopped processor within one level-poll interval
// (300 ms) and three online reply time-outs (1000 ms: the level request, then its two
// re-sends). The allowance covers a loaded machine under a sanitizer and stays well below a
// read's time-out kept (3 x 2500 ms at this test's scale).
constexpr int FreshLinkNoticeMs = 300 + 3 * 1000;
constexpr int AllowanceMs = 2200;

enum class Chain { None, LinkSet, Recall, Store, Copy, PresetFile, Upload, Download, FailedRecall };

struct ChainCase {
    const char* name;
    Chain chain;
};

void PrintTo(const ChainCase& c, std::ostream* os) {
    *os << c.name;
}

// A parameter block too short to read, arriving while a recall's read waits for block 0: the
// recall fails half-way.
SimFaults shortBlockAfterRecall() {
    SimFaults faults;
    faults.stray = SimStrayReply{Mcs::MCS_RECALL_PRESET, 1, Mcs::MCS_PARAMETER_BLOCK, BSTM{}};
    return faults;
}

class StoppedProcessorTest : public EditorFixture, public ::testing::WithParamInterface<ChainCase> {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // Long waits at half their length, so that a chain's longer reply time-out (a read's
        // 5000 ms, a store's 10000 ms) stays longer than the online one (1000 ms).
        env_->scale = [](int ms) { return std::max(ms / 2, std::min(ms, 1000)); };
        // A chain's progress window runs modally, as the program runs it: the chain's replies
        // come in its event loop, and what started the chain goes on once it has closed.
        env_->blocking = {"fmProcess"};
        ASSERT_TRUE(dir_.isValid());
        sim_.setPreset(4, editedImage(4, "Four"), true);
    }

    // Runs the chain as the user starts it and waits for its end.
    void runChain(Chain chain) {
        switch (chain) {
        case Chain::None:
            return;
        case Chain::LinkSet: { // Out2 follows Out1: a copy, the masks, the re-read
            QTest::mouseClick(editor().button("rzbLink"), Qt::LeftButton);
            ASSERT_TRUE(fmLinkSel->isVisible());
            QTest::mouseClick(fmLinkSel->linkButton(3, 2), Qt::LeftButton);
            QTest::mouseClick(fmLinkSel->bnSet, Qt::LeftButton);
            break;
        }
        case Chain::Recall:
        case Chain::FailedRecall: {
            if (chain == Chain::FailedRecall) sim_.setFaults(shortBlockAfterRecall());
            QTest::mouseClick(editor().button("rzbRecall"), Qt::LeftButton);
            ASSERT_TRUE(fmRecallPreset->isVisible());
            pick(*fmRecallPreset, 5);
            ASSERT_TRUE(fmStoreName->isVisible());
            QTest::mouseClick(fmStoreName->btnOK, Qt::LeftButton);
            break;
        }
        case Chain::Store:
            QTest::mouseClick(editor().button("rzbStore"), Qt::LeftButton);
            ASSERT_TRUE(fmStorePreset->isVisible());
            pick(*fmStorePreset, 7);
            ASSERT_TRUE(fmStoreName->isVisible());
            QTest::mouseClick(fmStoreName->btnOK, Qt::LeftButton);
            break;
        case Chain::Copy:
            QTest::mouseClick(editor().button("rzbCopy"), Qt::LeftButton);
            ASSERT_TRUE(fmCopy->isVisible());
            fmCopy->cbOutSource->setCurrentIndex(1);      // Out2
            fmCopy->cbOutDestination->setCurrentIndex(4); // Out5
            QTest::mouseClick(fmCopy->bnOutChCopy, Qt::LeftButton);
            break;
        case Chain::PresetFile:
            ASSERT_TRUE(writeFile(dir_.filePath("p.prs"), presetFileBytes(editedImage(8, "File"))));
            env_->nextOpenFile = dir_.filePath("p.prs");
            clickMenuItem(editor(), "File", "Open");
            break;
        case Chain::Upload:
            env_->nextSaveFile = dir_.filePath("unit.unt");
            clickMenuItem(editor(), "File", "Upload");
            break;
        case Chain::Download: {
            ASSERT_TRUE(
                writeFile(dir_.filePath("d.unt"), unitFileBytes({{2, editedImage(2, "Two")}}, {})));
            env_->nextOpenFile = dir_.filePath("d.unt");
            QSignalSpy finished(&editor().session().exchange(), &DeviceExchange::downloadFinished);
            clickMenuItem(editor(), "File", "Download");
            // The download ends by resetting the processor, and the link closes after it.
            ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 20000));
            return;
        }
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return chainEnded(); }, 20000)) << "the chain ended";
        ASSERT_TRUE(waitPollRoundTrips(1)) << "the level poll runs again";
    }

    QTemporaryDir dir_;
};

} // namespace

TEST_P(StoppedProcessorTest, IsNoticedAsSoonAsOnALinkThatRanNoChain) {
    const Chain chain = GetParam().chain;
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    ASSERT_TRUE(waitScanWatchdogDone());
    if (chain != Chain::None) {
        quiet();
        runChain(chain);
        if (HasFatalFailure()) return;
    }

    // The processor stops answering; its connection stays open.
    SimFaults faults;
    faults.dropAll = true;
    sim_.setFaults(faults);
    const std::int64_t stoppedAtMs = Environment::get().nowMs();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor().session().HasOpenLink(); }, 40000));
    const std::int64_t noticedMs = Environment::get().nowMs() - stoppedAtMs;
    RecordProperty("noticedAfterMs", int(noticedMs));
    EXPECT_LE(noticedMs, FreshLinkNoticeMs + AllowanceMs)
        << "the link went on waiting with the chain's longer time-out";
    if (chain != Chain::Download) {
        EXPECT_TRUE(QTest::qWaitFor(
            [] { return fmNetwork->lblScan->text().startsWith("Link Broken"); }, 5000))
            << "the user is told: " << fmNetwork->lblScan->text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryChain, StoppedProcessorTest,
    ::testing::Values(ChainCase{"NoChain", Chain::None}, ChainCase{"LinkSetReread", Chain::LinkSet},
                      ChainCase{"Recall", Chain::Recall}, ChainCase{"Store", Chain::Store},
                      ChainCase{"Copy", Chain::Copy}, ChainCase{"PresetFile", Chain::PresetFile},
                      ChainCase{"Upload", Chain::Upload}, ChainCase{"Download", Chain::Download},
                      ChainCase{"FailedRecall", Chain::FailedRecall}),
    [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });
