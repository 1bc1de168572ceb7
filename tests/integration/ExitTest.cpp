// Leaving the editor while a processor is linked: the goodbye reaches the processor and the
// link's worker is gone before the program ends; a link that ends meanwhile does not take
// the answer from the exit question.
#include "EditorFixture.h"
#include "tests/integration/MenuClick.h"
#include "tests/integration/TransferSupport.h"

#include "device/McsCodes.h"
#include "dialogs/TfmExit.h"
#include "dialogs/TfmProcess.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWindow>

namespace {
// Threads of this process now.
int threadCount() {
    return static_cast<int>(
        QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}
} // namespace

class ExitTest : public EditorFixture {
protected:
    // Starts a unit download of one stored preset (12 blocks) from the File menu while the
    // processor answers 400 ms late: long enough to act while the progress window runs.
    // Returns once the progress window shows and the first block went out.
    void startSlowDownload() {
        ASSERT_TRUE(dir_.isValid());
        const QString file = dir_.filePath("show.unt");
        ASSERT_TRUE(transfer::writeFile(
            file,
            transfer::unitFileBytes({{4, transfer::editedImage(4, "Show")}}, DeviceInfoBlock{})));
        SimFaults late;
        late.delayMs = 400;
        sim_.setFaults(late);
        env_->nextOpenFile = file;
        clickMenuItem(editor(), "File", "Download");
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return fmProcess->isVisible() && sim_.requestCount(Mcs::DOWNLOAD) >= 1; },
            10000))
            << "the download is under way";
    }

    // Waits for the download's end: every block written, the preset stored.
    void expectDownloadEndedWhole() {
        ASSERT_TRUE(QTest::qWaitFor([] { return !fmProcess->isVisible(); }, 30000));
        EXPECT_EQ(sim_.requestCount(Mcs::DOWNLOAD), 12) << "every block of the record was written";
        EXPECT_TRUE(sim_.isPresetUsed(4));
    }

    QTemporaryDir dir_;
};

TEST_F(ExitTest, ExitOkWithALinkSaysGoodbyeAndStopsTheWorker) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    ASSERT_EQ(editor().session().OpenLinkKind(), DeviceSession::LinkKind::Com);
    const int threadsLinked = threadCount();

    editor().close();
    EXPECT_TRUE(editor().isVisible()) << "unanswered, the window stays";
    EXPECT_EQ(editor().session().OpenLinkKind(), DeviceSession::LinkKind::Com)
        << "and so does the link";
    EXPECT_TRUE(fmExit->isVisible());
    fmExit->btnOKClick();

    EXPECT_FALSE(editor().isVisible());
    EXPECT_FALSE(editor().session().HasOpenLink()) << "the link processor is closed and deleted";
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return sim_.requestCount(Mcs::MCS_DISCONNECT) == 1; }, 2000))
        << "the disconnect reached the processor";
    EXPECT_LT(threadCount(), threadsLinked) << "the link's worker thread has ended";
}

// During a unit download from a processor answering 400 ms late, the close button opened
// "Are you sure to quit ?" under the progress window, its buttons covered. The close is refused
// while the progress window runs, as a disabled window refuses it, and the download goes on
// whole (cut short, it leaves the processor's presets erased); once it ended, the close asks.
TEST_F(ExitTest, CloseDuringADownloadIsRefusedUntilTheChainEndsThenAsks) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    ASSERT_NO_FATAL_FAILURE(startSlowDownload());

    const std::size_t modalsBefore = env_->modals.size();
    ASSERT_TRUE(editor().windowHandle());
    EXPECT_FALSE(editor().windowHandle()->close()) << "the close is refused";
    QCoreApplication::processEvents();
    EXPECT_FALSE(fmExit->isVisible()) << "no question under the progress window";
    EXPECT_EQ(env_->modals.size(), modalsBefore);
    EXPECT_TRUE(editor().isVisible());
    EXPECT_TRUE(fmProcess->isVisible()) << "the download goes on";

    ASSERT_NO_FATAL_FAILURE(expectDownloadEndedWhole());
    EXPECT_FALSE(fmExit->isVisible()) << "the refused close left no question to come later";
    editor().windowHandle()->close();
    EXPECT_TRUE(fmExit->isVisible()) << "after the chain the close asks as usual";
    fmExit->btnExitClick();
    EXPECT_TRUE(editor().isVisible());
}

// The exit question is modeless: left open while the user started a unit download from the
// menu, it stayed under the progress window with its buttons covered, its OK doing nothing.
// A chain that starts takes it down, as if cancelled; the editor stays and the download ends
// whole.
TEST_F(ExitTest, AnExitQuestionLeftOpenGoesWhenADownloadStarts) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    ASSERT_TRUE(QTest::qWaitFor([] { return !fmNetwork->isVisible(); }, 5000));
    ASSERT_TRUE(editor().windowHandle());
    editor().windowHandle()->close();
    ASSERT_TRUE(fmExit->isVisible()) << "the question is open";

    ASSERT_NO_FATAL_FAILURE(startSlowDownload());
    EXPECT_FALSE(fmExit->isVisible()) << "no question left under the progress window";

    ASSERT_NO_FATAL_FAILURE(expectDownloadEndedWhole());
    EXPECT_TRUE(editor().isVisible()) << "the question taken down did not quit";
    EXPECT_FALSE(fmExit->isVisible());
    editor().windowHandle()->close();
    EXPECT_TRUE(fmExit->isVisible()) << "after the chain the close asks as usual";
    fmExit->btnExitClick();
    EXPECT_TRUE(editor().isVisible());
}

// A link that ends while the exit question is open leaves the question the keyboard: the
// scan dialog's report waits behind it, so Return answers the question and quits; Escape
// (Cancel) keeps the editor and then brings the report of the broken link.
struct ExitAnswerCase {
    const char* name;
    Qt::Key key;
    bool quits;
    friend void PrintTo(const ExitAnswerCase& c, std::ostream* os) { *os << c.name; }
};

class LinkEndsUnderExitQuestionTest : public EditorFixture,
                                      public ::testing::WithParamInterface<ExitAnswerCase> {};

TEST_P(LinkEndsUnderExitQuestionTest, QuestionKeepsTheKeyboard) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    ASSERT_TRUE(QTest::qWaitFor([] { return !fmNetwork->isVisible(); }, 5000));
    editor().close();
    ASSERT_TRUE(fmExit->isVisible());
    const std::size_t modalsBefore = env_->modals.size();

    pty_.stop(); // the processor's line goes away
    ASSERT_TRUE(QTest::qWaitFor([] { return fmNetwork->lblScan->text() == "Link Broken"; }, 10000));
    EXPECT_FALSE(editor().session().HasOpenLink());
    EXPECT_FALSE(fmNetwork->isVisible()) << "the report waits while the question is open";
    EXPECT_EQ(env_->modals.size(), modalsBefore);
    ASSERT_EQ(QApplication::activeWindow(), fmExit) << "the question keeps the keyboard";

    QTest::keyClick(QApplication::activeWindow(), GetParam().key);
    EXPECT_FALSE(fmExit->isVisible());
    if (GetParam().quits) {
        EXPECT_FALSE(editor().isVisible()) << "the editor quits";
        return;
    }
    EXPECT_TRUE(editor().isVisible());
    ASSERT_TRUE(QTest::qWaitFor([] { return fmNetwork->isVisible(); }, 5000))
        << "after Cancel the broken link is reported";
    EXPECT_EQ(fmNetwork->lblScan->text().toStdString(), "Link Broken");
}

INSTANTIATE_TEST_SUITE_P(ExitTest, LinkEndsUnderExitQuestionTest,
                         ::testing::Values(ExitAnswerCase{"ReturnQuits", Qt::Key_Return, true},
                                           ExitAnswerCase{"EscapeStaysAndReports", Qt::Key_Escape,
                                                          false}),
                         [](const auto& info) { return std::string(info.param.name); });
