// Leaving the editor while a processor is linked: the goodbye reaches the processor and the
// link's worker is gone before the program ends.
#include "EditorFixture.h"
#include "tests/SessionTestAccess.h"

#include "device/McsCodes.h"
#include "dialogs/TfmExit.h"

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
    ASSERT_TRUE(SessionTestAccess::ComLink(editor().session()));
    const int threadsLinked = threadCount();

    editor().close();
    EXPECT_TRUE(editor().isVisible()) << "unanswered, the window stays";
    EXPECT_TRUE(SessionTestAccess::ComLink(editor().session())) << "and so does the link";
    EXPECT_TRUE(fmExit->isVisible());
    fmExit->btnOKClick();

    EXPECT_FALSE(editor().isVisible());
    EXPECT_FALSE(SessionTestAccess::ComLink(editor().session()))
        << "the link processor is closed and deleted";
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return sim_.requestCount(Mcs::MCS_DISCONNECT) == 1; }, 2000))
        << "the disconnect reached the processor";
    EXPECT_LT(threadCount(), threadsLinked) << "the link's worker thread has ended";
}
