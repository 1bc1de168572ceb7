// The progress window of every chain that shows one, against a simulator that answers late:
// the window manager's close (the close box, Alt+F4) leaves it on screen, a click on the main
// window reaches nothing while it runs, and it closes when its chain ends: no edit gets into a
// read that the read's end would take back.
#include "tests/WindowManagerClose.h"
#include "tests/integration/FileTransferFixture.h"
#include "tests/integration/WindowClick.h"

#include "dialogs/TfmCopy.h"
#include "dialogs/TfmRecallPreset.h"
#include "dialogs/TfmStoreName.h"
#include "dialogs/TfmStorePreset.h"
#include "editors/dynamics/TfmLinkSel.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"

#include <QTest>

using namespace transfer;

namespace {

constexpr int ReplyDelayMs = 40; // each reply this late: a read takes about 2 s
constexpr int Out6 = 7;

class ProgressWindowTest : public FileTransferTest {
protected:
    void slow() {
        SimFaults late;
        late.delayMs = ReplyDelayMs;
        sim_.setFaults(late);
    }

    void online() {
        storeFourAndFive(sim_);
        startEditor();
        if (editorStarted) editorStarted();
        ASSERT_TRUE(waitConnectedAndRead());
        quiet();
        slow();
    }

    static void click(QWidget* w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton);
    }

public: // named by the table below
    // ---- the chains, each started as a user starts it
    void connectRead() {
        storeFourAndFive(sim_);
        slow();
        startEditor();
        if (editorStarted) editorStarted();
    }
    void recall() {
        online();
        click(editor().findChild<BitmapButton*>("rzbRecall"));
        pick(*fmRecallPreset, 5); // U04
        click(fmStoreName->btnOK);
    }
    void store() {
        online();
        click(editor().findChild<BitmapButton*>("rzbStore"));
        pick(*fmStorePreset, 3);
        click(fmStoreName->btnOK);
    }
    void copy() {
        online();
        editor().rzbCopyClick();
        click(fmCopy->bnOutChCopy); // Out1 => Out2, then the re-read
    }
    void linkSet() {
        online();
        editor().rzbLinkClick();
        click(fmLinkSel->linkButton(6, 2)); // Out5 follows Out1
        click(fmLinkSel->bnSet);
    }
    void upload() {
        online();
        env_->nextSaveFile = dir_.filePath("unit.unt");
        editor().UploadClick();
    }
    void download() {
        online();
        const QString path = dir_.filePath("unit.unt");
        ASSERT_TRUE(writeFile(path, unitFileBytes({{3, editedImage(3, "Three")}}, {})));
        env_->nextOpenFile = path;
        editor().DownloadClick();
    }
    void presetFile() {
        online();
        const QString path = dir_.filePath("live.prs");
        ASSERT_TRUE(writeFile(path, presetFileBytes(editedImage(6, "Six"))));
        env_->nextOpenFile = path;
        editor().OpenClick();
    }

    std::function<void()> editorStarted; // run as soon as the editor is built

    BitmapButton* out6Mute() { return editor().findChild<BitmapButton*>("rzbMuteOut6"); }

    // Out6's mute frames with this flag the simulator got.
    int out6MuteFrames(bool flag) const {
        int n = 0;
        for (const SimLogEntry& e : sim_.log())
            n += e.code == Mcs::MUTE && e.payload.size() >= 2 && e.payload[0] == Out6 &&
                 (e.payload[1] != 0) == flag;
        return n;
    }
    bool processorMutesOut6() const {
        return (ReadWord(sim_.currentImage().data(), Preset::OutputMuteMask) >> (Out6 - 2) & 1) !=
               0;
    }
};

struct Chain {
    const char* name;
    void (ProgressWindowTest::*start)();
};

const Chain Chains[] = {
    {"ConnectRead", &ProgressWindowTest::connectRead},
    {"Recall", &ProgressWindowTest::recall},
    {"Store", &ProgressWindowTest::store},
    {"CopyReread", &ProgressWindowTest::copy},
    {"LinkSetReread", &ProgressWindowTest::linkSet},
    {"Upload", &ProgressWindowTest::upload},
    {"Download", &ProgressWindowTest::download},
    {"PresetFile", &ProgressWindowTest::presetFile},
};

// The chains whose progress window shows a moment after the read started.
const Chain ReadsShownLater[] = {
    {"ConnectRead", &ProgressWindowTest::connectRead},
    {"CopyReread", &ProgressWindowTest::copy},
    {"LinkSetReread", &ProgressWindowTest::linkSet},
};

class ProgressWindowChain : public ProgressWindowTest,
                            public ::testing::WithParamInterface<Chain> {};
class ReadShownLater : public ProgressWindowTest, public ::testing::WithParamInterface<Chain> {};

} // namespace

TEST_P(ProgressWindowChain, OutlivesTheWindowManagersCloseAndTakesNoEditUntilItsChainEnds) {
    (this->*GetParam().start)();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([] { return fmProcess->isVisible(); }, 15000))
        << "the chain shows its progress window";
    const bool muted = editor().model().IsMuted(Out6);

    EXPECT_FALSE(closeByWindowManager(*fmProcess)) << "the window refuses the close";
    EXPECT_TRUE(fmProcess->isVisible());
    ASSERT_TRUE(out6Mute());
    clickThroughWindow(*out6Mute());
    EXPECT_EQ(editor().model().IsMuted(Out6), muted) << "the click reached nothing";

    // The chain ends on its own and closes the window; nothing of the click went out, and
    // the screen holds what the processor holds.
    ASSERT_TRUE(QTest::qWaitFor([] { return !fmProcess->isVisible(); }, 20000));
    EXPECT_EQ(out6MuteFrames(!muted), 0) << "the click's mute reached the processor";
    EXPECT_EQ(editor().model().IsMuted(Out6), processorMutesOut6());
}

INSTANTIATE_TEST_SUITE_P(EveryChain, ProgressWindowChain, ::testing::ValuesIn(Chains),
                         [](const auto& info) { return std::string(info.param.name); });

// A click at the read's start, before its progress window shows.
TEST_P(ReadShownLater, TakesNoClickBeforeItsProgressWindowShows) {
    bool clicked = false;
    bool windowShown = false;
    bool muted = false;
    editorStarted = [&] {
        QObject::connect(&editor().session().exchange(), &DeviceExchange::progressStarted,
                         &editor(), [&](DeviceExchange::Chain chain, int) {
                             if (chain != DeviceExchange::Chain::ParameterRead || clicked) return;
                             // The read under test is the one against the slow simulator.
                             if (sim_.faults().delayMs != ReplyDelayMs) return;
                             clicked = true;
                             windowShown = fmProcess->isVisible();
                             muted = editor().model().IsMuted(Out6);
                             clickThroughWindow(*out6Mute());
                         });
    };
    (this->*GetParam().start)();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicked && chainEnded(); }, 20000));
    EXPECT_FALSE(windowShown) << "the click came before the window";
    EXPECT_EQ(out6MuteFrames(!muted), 0) << "the click's mute reached the processor";
    EXPECT_EQ(editor().model().IsMuted(Out6), processorMutesOut6());
}

INSTANTIATE_TEST_SUITE_P(EveryRead, ReadShownLater, ::testing::ValuesIn(ReadsShownLater),
                         [](const auto& info) { return std::string(info.param.name); });
