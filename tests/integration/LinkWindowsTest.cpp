// The windows that ask about a link (the password prompt and the boxes it shows over itself)
// against the processor simulator: they close when their link ends, however it ends, before the
// link's report shows, and an answer left in one never reaches the link a later scan opens.
#include "tests/integration/EditorFixture.h"

#include "device/McsCodes.h"
#include "dialogs/TfmLockPassWord.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"

#include <QPointer>

namespace {

constexpr const char* Password = "K9Q2";

// What is open when the link ends.
enum class Window {
    Prompt,        // the password prompt, waiting for the code
    PasswordError, // "Password Error!!" over the prompt: the processor refused the code
    CheckTimeOut,  // "Check Time Out!" over the prompt: no verdict on the code came
};

// How the link ends.
enum class LinkEnd {
    Silence, // the processor stops answering: the link gives its poll up
    HangUp,  // the serial line closes under the link, at the next frame it writes
};

struct LinkWindowCase {
    const char* name;
    Window window;
    LinkEnd end;
    friend void PrintTo(const LinkWindowCase& c, std::ostream* os) { *os << c.name; }
};

} // namespace

class LinkWindowsTest : public EditorFixture, public ::testing::WithParamInterface<LinkWindowCase> {
protected:
    // Types into the prompt's code box and presses Return, as the user does.
    void typeCode(const char* code) {
        QTest::keyClick(fmLockPassWord->edName, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(fmLockPassWord->edName, code);
        QTest::keyClick(fmLockPassWord->edName, Qt::Key_Return);
    }

    // The link ends as the row says while `box` (when given) and the prompt are open; once the
    // report shows, the processor comes back, unlocked, and the user scans and connects again.
    void endLinkAndConnectAgain(QDialog* box) {
        ASSERT_TRUE(fmLockPassWord->isVisible());
        SimFaults faults;
        if (GetParam().end == LinkEnd::Silence) {
            faults.dropAll = true;
        } else {
            faults.closeAfterFrames = 1;
            faults.closeUnanswered = true;
        }
        sim_.setFaults(faults);
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                return fmNetwork->isVisible() && fmNetwork->lblScan->text() == "Link Broken";
            },
            20000))
            << "the link did not end";
        EXPECT_FALSE(editor().session().HasOpenLink());
        EXPECT_FALSE(fmLockPassWord->isVisible()) << "the prompt outlived its link";
        if (box) {
            EXPECT_FALSE(box->isVisible()) << "the prompt's box outlived its link";
        }

        ASSERT_TRUE(waitScanSettled(editor()));
        sim_.setFaults({});
        sim_.setLock(false, "");
        if (pty_.isHungUp()) {
            ASSERT_TRUE(line2_.start());
            env_->ports = {{"ttySIM2", QString::fromStdString(line2_.slavePath())}};
        }
        sim_.clearLog();
        QTest::mouseClick(fmNetwork->btnOK, Qt::LeftButton);
        ASSERT_TRUE(waitConnectedAndRead());
    }

    SimPtyServer line2_{sim_}; // the line the processor comes back on after a hang-up
};

TEST_P(LinkWindowsTest, ClosesWithItsLinkAndLeavesTheNextLinkAlone) {
    const LinkWindowCase& c = GetParam();
    sim_.setLock(true, Password);
    startEditor();
    ASSERT_TRUE(QTest::qWaitFor([] { return fmLockPassWord->isVisible(); }, 20000));

    if (c.window == Window::Prompt) {
        endLinkAndConnectAgain(nullptr);
        if (HasFatalFailure()) return;
        // The user answers the old prompt if it is still there.
        if (fmLockPassWord->isVisible())
            QTest::mouseClick(fmLockPassWord->bnCancel, Qt::LeftButton);
    } else {
        bool boxOpened = false;
        env_->whileMessageOpen = [&](QDialog& box) {
            boxOpened = true;
            endLinkAndConnectAgain(&box);
            // Returning answers the box with its OK if it is still open.
        };
        if (c.window == Window::CheckTimeOut) {
            // The code's reply names another unit: the link has its answer, the prompt no
            // verdict.
            SimFaults faults;
            faults.foreignAnswer = SimForeignAnswer{Mcs::PASS_SUBMIT, 1, 2};
            sim_.setFaults(faults);
        }
        typeCode(c.window == Window::PasswordError ? "1111" : Password);
        // The box runs inside this wait, and has been answered when it ends.
        ASSERT_TRUE(QTest::qWaitFor([&] { return boxOpened; }, 20000)) << "no box over the prompt";
        if (HasFatalFailure()) return;
        const QString expected =
            c.window == Window::PasswordError ? "Password Error!!" : "Check Time Out!";
        ASSERT_FALSE(env_->messages.empty());
        EXPECT_EQ(env_->messages.back(), expected);
    }

    // Whatever the old window's answer did has reached the link by now: the new link stays,
    // nothing asked it to disconnect.
    ASSERT_TRUE(waitPollRoundTrips(2));
    ASSERT_TRUE(waitScanSettled(editor()));
    EXPECT_TRUE(editor().session().IsConnected()) << "the new link was closed";
    EXPECT_EQ(sim_.requestCount(Mcs::MCS_DISCONNECT), 0)
        << "an answer to a window of the ended link reached the new one";
    EXPECT_EQ(sim_.requestCount(Mcs::PASS_SUBMIT), 0);
    EXPECT_FALSE(fmLockPassWord->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    LinkWindows, LinkWindowsTest,
    ::testing::Values(LinkWindowCase{"PromptSilence", Window::Prompt, LinkEnd::Silence},
                      LinkWindowCase{"PromptHangUp", Window::Prompt, LinkEnd::HangUp},
                      LinkWindowCase{"PasswordErrorSilence", Window::PasswordError,
                                     LinkEnd::Silence},
                      LinkWindowCase{"PasswordErrorHangUp", Window::PasswordError, LinkEnd::HangUp},
                      LinkWindowCase{"CheckTimeOutSilence", Window::CheckTimeOut, LinkEnd::Silence},
                      LinkWindowCase{"CheckTimeOutHangUp", Window::CheckTimeOut, LinkEnd::HangUp}),
    [](const auto& info) { return std::string(info.param.name); });
