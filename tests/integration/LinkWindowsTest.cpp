// The windows that ask about a link (the password prompt and the boxes it shows over itself, the
// lock set-up) against the processor simulator: they close when their link ends, however it ends,
// before the link's report shows, and an answer left in one never reaches the link a later scan
// opens.
#include "tests/integration/EditorFixture.h"
#include "tests/integration/MenuClick.h"

#include "device/McsCodes.h"
#include "dialogs/TfmLockPassWord.h"
#include "dialogs/TfmLockSetup.h"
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
    LockSetup,     // Setting -> Lock, online, before its OK
};

// How the link ends.
enum class LinkEnd {
    Silence,      // the processor stops answering: the link gives its poll up
    HangUp,       // the serial line closes under the link, at the next frame it writes
    DeviceLeaves, // the processor's USB device is unplugged (the only link the scan finds)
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
    static constexpr std::uint16_t ProcessorVendor = 0x0168;
    static constexpr std::uint16_t ProcessorProduct = 0x0821;

    void SetUp() override {
        EditorFixture::SetUp();
        if (GetParam().end != LinkEnd::DeviceLeaves) return;
        env_->ports.clear();
        device_ = env_->hidDevices.plug(ProcessorVendor, ProcessorProduct, &sim_);
    }

    // Types into the prompt's code box and presses Return, as the user does.
    void typeCode(const char* code) {
        QTest::keyClick(fmLockPassWord->edName, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(fmLockPassWord->edName, code);
        QTest::keyClick(fmLockPassWord->edName, Qt::Key_Return);
    }

    // The link ends as the row says while `asking` and `box` over it (when given) are open;
    // once the report shows, the processor comes back, unlocked, and the user scans and
    // connects again.
    void endLinkAndConnectAgain(QWidget& asking, QDialog* box) {
        ASSERT_TRUE(asking.isVisible());
        SimFaults faults;
        switch (GetParam().end) {
        case LinkEnd::Silence:
            faults.dropAll = true;
            break;
        case LinkEnd::HangUp:
            faults.closeAfterFrames = 1;
            faults.closeUnanswered = true;
            break;
        case LinkEnd::DeviceLeaves:
            env_->hidDevices.unplug(device_);
            break;
        }
        sim_.setFaults(faults);
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                return fmNetwork->isVisible() && fmNetwork->lblScan->text() == "Link Broken";
            },
            20000))
            << "the link did not end";
        EXPECT_FALSE(editor().session().HasOpenLink());
        EXPECT_FALSE(asking.isVisible()) << "the window outlived its link";
        if (box) {
            EXPECT_FALSE(box->isVisible()) << "the window's box outlived its link";
        }

        ASSERT_TRUE(waitScanSettled(editor()));
        sim_.setFaults({});
        sim_.setLock(false, "");
        if (GetParam().end == LinkEnd::DeviceLeaves)
            device_ = env_->hidDevices.plug(ProcessorVendor, ProcessorProduct, &sim_);
        if (pty_.isHungUp()) {
            ASSERT_TRUE(line2_.start());
            env_->ports = {{"ttySIM2", QString::fromStdString(line2_.slavePath())}};
        }
        sim_.clearLog();
        QTest::mouseClick(fmNetwork->btnOK, Qt::LeftButton);
        ASSERT_TRUE(waitConnectedAndRead());
    }

    // Setting -> Lock on an online processor; once connected again, the user presses OK in the
    // old lock set-up if it is still there.
    void lockSetupOverAnEndingLink() {
        startEditor();
        ASSERT_TRUE(waitConnectedAndRead());
        clickMenuItem(editor(), "Setting", "Lock");
        endLinkAndConnectAgain(*fmLockSetup, nullptr);
        if (HasFatalFailure()) return;
        if (fmLockSetup->isVisible()) QTest::mouseClick(fmLockSetup->btnOK, Qt::LeftButton);
    }

    // The prompt of a locked processor; once connected again, the user presses Cancel in the
    // old prompt if it is still there.
    void promptOverAnEndingLink() {
        startLocked();
        endLinkAndConnectAgain(*fmLockPassWord, nullptr);
        if (HasFatalFailure()) return;
        if (fmLockPassWord->isVisible())
            QTest::mouseClick(fmLockPassWord->bnCancel, Qt::LeftButton);
    }

    // A box over the prompt; the link ends and the user connects again while it is open, then
    // answers it with OK if it is still there.
    void promptBoxOverAnEndingLink() {
        const Window window = GetParam().window;
        startLocked();
        bool boxOpened = false;
        env_->whileMessageOpen = [&](QDialog& box) {
            boxOpened = true;
            endLinkAndConnectAgain(*fmLockPassWord, &box);
        };
        if (window == Window::CheckTimeOut) {
            // The code's reply names another unit: the link has its answer, the prompt no
            // verdict.
            SimFaults faults;
            faults.foreignAnswer = SimForeignAnswer{Mcs::PASS_SUBMIT, 1, 2};
            sim_.setFaults(faults);
        }
        typeCode(window == Window::PasswordError ? "1111" : Password);
        // The box runs inside this wait, and has been answered when it ends.
        ASSERT_TRUE(QTest::qWaitFor([&] { return boxOpened; }, 20000)) << "no box over the prompt";
        if (HasFatalFailure()) return;
        ASSERT_FALSE(env_->messages.empty());
        EXPECT_EQ(env_->messages.back(),
                  window == Window::PasswordError ? "Password Error!!" : "Check Time Out!");
    }

    void startLocked() {
        sim_.setLock(true, Password);
        startEditor();
        ASSERT_TRUE(QTest::qWaitFor([] { return fmLockPassWord->isVisible(); }, 20000));
    }

    SimPtyServer line2_{sim_};             // the line the processor comes back on after a hang-up
    std::shared_ptr<SimHidDevice> device_; // the processor's USB device, in the DeviceLeaves rows
};

TEST_P(LinkWindowsTest, ClosesWithItsLinkAndLeavesTheNextLinkAlone) {
    switch (GetParam().window) {
    case Window::LockSetup:
        lockSetupOverAnEndingLink();
        break;
    case Window::Prompt:
        promptOverAnEndingLink();
        break;
    case Window::PasswordError:
    case Window::CheckTimeOut:
        promptBoxOverAnEndingLink();
        break;
    }
    if (HasFatalFailure()) return;

    // Whatever the old window's answer did has reached the link by now: the new link stays,
    // nothing asked it to disconnect.
    ASSERT_TRUE(waitPollRoundTrips(2));
    ASSERT_TRUE(waitScanSettled(editor()));
    EXPECT_TRUE(editor().session().IsConnected()) << "the new link was closed";
    EXPECT_EQ(sim_.requestCount(Mcs::MCS_DISCONNECT), 0)
        << "an answer to a window of the ended link reached the new one";
    EXPECT_EQ(sim_.requestCount(Mcs::PASS_SUBMIT), 0);
    EXPECT_EQ(sim_.requestCount(Mcs::SET_LOCK), 0);
    EXPECT_FALSE(sim_.isLocked());
    EXPECT_FALSE(fmLockPassWord->isVisible());
    EXPECT_FALSE(fmLockSetup->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    LinkWindows, LinkWindowsTest,
    ::testing::Values(
        LinkWindowCase{"PromptSilence", Window::Prompt, LinkEnd::Silence},
        LinkWindowCase{"PromptHangUp", Window::Prompt, LinkEnd::HangUp},
        LinkWindowCase{"PromptDeviceLeaves", Window::Prompt, LinkEnd::DeviceLeaves},
        LinkWindowCase{"PasswordErrorSilence", Window::PasswordError, LinkEnd::Silence},
        LinkWindowCase{"PasswordErrorHangUp", Window::PasswordError, LinkEnd::HangUp},
        LinkWindowCase{"PasswordErrorDeviceLeaves", Window::PasswordError, LinkEnd::DeviceLeaves},
        LinkWindowCase{"CheckTimeOutSilence", Window::CheckTimeOut, LinkEnd::Silence},
        LinkWindowCase{"CheckTimeOutHangUp", Window::CheckTimeOut, LinkEnd::HangUp},
        LinkWindowCase{"CheckTimeOutDeviceLeaves", Window::CheckTimeOut, LinkEnd::DeviceLeaves},
        LinkWindowCase{"LockSetupSilence", Window::LockSetup, LinkEnd::Silence},
        LinkWindowCase{"LockSetupHangUp", Window::LockSetup, LinkEnd::HangUp},
        LinkWindowCase{"LockSetupDeviceLeaves", Window::LockSetup, LinkEnd::DeviceLeaves}),
    [](const auto& info) { return std::string(info.param.name); });
