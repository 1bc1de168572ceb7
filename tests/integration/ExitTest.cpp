// Leaving the editor while a processor is linked: the goodbye reaches the processor and the
// link's worker is gone before the program ends; a link that ends meanwhile does not take
// the answer from the exit question.
#include "EditorFixture.h"

#include "device/McsCodes.h"
#include "dialogs/TfmExit.h"

#include <QApplication>
#include <QDir>

namespace {
// Threads of this process now.
int threadCount() {
    return static_cast<int>(
        QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}
} // namespace

using ExitTest = EditorFixture;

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

// Regression: a link that ended while the exit question was open opened the scan dialog over
// it, which took the Return meant for the question: the editor stayed open. The question keeps
// the keyboard; its Cancel brings the report of the broken link.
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
