// The panel-lock dialogs on the window services fake: what they send, in which order, what
// they ask of the services, and how the password prompt follows the processor's verdict.
#include "PanelDialogsSupport.h"

#include "device/McsCodes.h"
#include "dialogs/PanelLock.h"
#include "dialogs/TfmLockPassWord.h"
#include "dialogs/TfmLockSetup.h"
#include "platform/EditBox.h"

#include <QTest>

#include <string>
#include <vector>

namespace {

// Empties the box, then types the text key by key, so each character passes through the box's own
// filtering; that is how "ab1z" arrives as "AB1Z".
void typeCode(EditBox* box, const QString& text) {
    box->clear();
    QTest::keyClicks(box, text);
}

// Uses the panel fixture's services fake, recorded frames and recording environment; Calls
// compares the recorded service calls by name.
class LockDialogsTest : public PanelDialogsFakeFixture {
protected:
    using Calls = std::vector<std::string>;
};

} // namespace

// With no stored setting, the setup box offers "3719", fully selected and echoed as a password.
// After "q7x2" is stored, the next show offers "Q7X2" in upper case, and the stored value stays
// lower case.
TEST_F(LockDialogsTest, SetupOffersTheCodeFromTheUserSettings) {
    TfmLockSetup d{services_, services_.sink};
    d.show();
    EXPECT_EQ(d.edName->text(), "3719") << "without a setting";
    EXPECT_EQ(d.edName->selectedText(), "3719");
    EXPECT_EQ(d.edName->echoMode(), QLineEdit::Password);
    d.hide();
    {
        QSettings settings;
        settings.setValue(PanelLock::DefaultCodeKey, "q7x2");
    }
    d.show();
    EXPECT_EQ(d.edName->text(), "Q7X2");
    EXPECT_EQ(QSettings().value(PanelLock::DefaultCodeKey).toString(), "q7x2")
        << "the setting is left as it was";
}

// Return in the box acts as OK. The lock frame with the code and then a disconnect frame are both
// queued with flag 1. The dialog stays open, and StartDisconnect is asked of the services only
// when the dialog's own timer fires.
TEST_F(LockDialogsTest, SetupSendsTheCodeUpperCaseThenDisconnectsAndCloses) {
    services_.online = true;
    TfmLockSetup d{services_, services_.sink};
    d.show();
    typeCode(d.edName, "ab1z");
    EXPECT_EQ(d.edName->text(), "AB1Z");
    QTest::keyClick(d.edName, Qt::Key_Return);

    ASSERT_EQ(sent().size(), 2u);
    EXPECT_EQ(sent()[0].code, Mcs::SET_LOCK);
    EXPECT_EQ(sent()[0].wire, "10 02 00 01 05 2F 41 42 31 5A 10 03 42");
    EXPECT_EQ(sent()[0].queueFlag, 1);
    EXPECT_EQ(sent()[1].code, Mcs::MCS_DISCONNECT);
    EXPECT_EQ(sent()[1].queueFlag, 1);
    EXPECT_TRUE(d.isVisible()) << "the dialog closes after its own timer";
    EXPECT_TRUE(services_.calls.empty()) << "no disconnect asked for yet";

    d.RzBmpButton1Click(); // a second OK while the lock is on its way sends nothing more
    EXPECT_EQ(sent().size(), 2u);
    // The two-second wait bounds the close timer; when it fires, the dialog hides and
    // StartDisconnect is the only call recorded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.isVisible(); }, 2000));
    EXPECT_EQ(services_.calls, Calls{"StartDisconnect"})
        << "the link closes after the disconnect timer";
}

// Each of the empty code, one character and "12 " (three characters, the last a space) is refused.
// Nothing is sent, the dialog stays open, the rule is shown as one message and the whole text is
// selected again.
TEST_F(LockDialogsTest, SetupRefusesACodeThatIsNotFourCharacters) {
    services_.online = true;
    TfmLockSetup d{services_, services_.sink};
    d.show();
    for (const char* code : {"", "A", "12 "}) {
        SCOPED_TRACE(code);
        env_->messages.clear();
        typeCode(d.edName, code);
        d.RzBmpButton1Click();
        EXPECT_TRUE(sent().empty());
        EXPECT_TRUE(d.isVisible());
        // Refused with only a beep, the user could not tell why: the rule is said.
        EXPECT_EQ(env_->messages,
                  std::vector<QString>{"The Lock Password Must Be 4 Characters !!"});
        EXPECT_EQ(d.edName->selectedText(), d.edName->text())
            << "the box is selected for another try";
    }
}

// Offline, OK shows the connect-first message, sends nothing and hides the dialog. It never starts
// the close timer, so no StartDisconnect follows.
TEST_F(LockDialogsTest, SetupOfflineSaysConnectFirstAndSendsNothing) {
    TfmLockSetup d{services_, services_.sink};
    d.show();
    d.RzBmpButton1Click();
    EXPECT_TRUE(sent().empty());
    ASSERT_EQ(env_->messages.size(), 1u);
    EXPECT_EQ(env_->messages[0], "You Must Connect First !!");
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(d.tmClose->isActive());
    EXPECT_TRUE(services_.calls.empty()) << "no disconnect";
}

TEST_F(LockDialogsTest, SetupCancelSendsNothing) {
    services_.online = true;
    TfmLockSetup d{services_, services_.sink};
    d.show();
    QTest::mouseClick(d.btnExit, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(sent().empty());
}

// The prompt opens with "****" selected. Submitting "x9y8" sends one PASS_SUBMIT with flag 1, sets
// ReplyState to 255 while no verdict is in, and starts tmCheck polling. A verdict of 1 closes the
// dialog and asks once for the preset flags with flag 0, with no disconnect.
TEST_F(LockDialogsTest, RightPasswordContinuesWithOneFlagsRequest) {
    TfmLockPassWord d{services_, services_.sink};
    d.show();
    EXPECT_EQ(d.edName->text(), "****");
    EXPECT_EQ(d.edName->selectedText(), "****");
    typeCode(d.edName, "x9y8");
    QTest::keyClick(d.edName, Qt::Key_Enter);

    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].code, Mcs::PASS_SUBMIT);
    EXPECT_EQ(sent()[0].wire, "10 02 00 01 06 2D 00 58 39 59 38 10 03 2B");
    EXPECT_EQ(sent()[0].queueFlag, 1);
    EXPECT_EQ(d.ReplyState, 255);
    EXPECT_TRUE(d.tmCheck->isActive());

    d.SetReplyState(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.isVisible(); }, 2000));
    const auto flags = sentWith(Mcs::MCS_GET_PRESET_FLAGS);
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0].queueFlag, 0);
    EXPECT_TRUE(sentWith(Mcs::MCS_DISCONNECT).empty());
    EXPECT_TRUE(services_.calls.empty()) << "no disconnect";
    EXPECT_TRUE(env_->messages.empty());
}

// A verdict of 0 shows "Password Error!!", resets the box to a selected "****" and stops polling.
// The next submit sends a second PASS_SUBMIT and sets ReplyState back to 255 so the old 0 cannot
// decide it. A verdict of 1 then closes the dialog with no further message.
TEST_F(LockDialogsTest, WrongPasswordSaysSoAndAllowsAnotherTry) {
    TfmLockPassWord d{services_, services_.sink};
    d.show();
    typeCode(d.edName, "1111");
    d.RzBmpButton1Click();
    d.SetReplyState(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !env_->messages.empty(); }, 2000));
    EXPECT_EQ(env_->messages[0], "Password Error!!");
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.edName->text(), "****");
    EXPECT_EQ(d.edName->selectedText(), "****");
    EXPECT_FALSE(d.tmCheck->isActive()) << "polling stops";

    typeCode(d.edName, "3719");
    d.RzBmpButton1Click();
    EXPECT_EQ(sentWith(Mcs::PASS_SUBMIT).size(), 2u);
    EXPECT_EQ(d.ReplyState, 255) << "the old verdict is forgotten";
    d.SetReplyState(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.isVisible(); }, 2000));
    EXPECT_EQ(env_->messages.size(), 1u);
}

// A two-character code fails before anything is sent, with the same message and the same reset box
// as a wrong verdict.
TEST_F(LockDialogsTest, ShortPasswordIsRefusedUnsent) {
    TfmLockPassWord d{services_, services_.sink};
    d.show();
    typeCode(d.edName, "12");
    d.RzBmpButton1Click();
    EXPECT_TRUE(sent().empty());
    ASSERT_EQ(env_->messages.size(), 1u);
    EXPECT_EQ(env_->messages[0], "Password Error!!");
    EXPECT_EQ(d.edName->text(), "****");
    EXPECT_TRUE(d.isVisible());
}

// With no verdict ever set, polling gives up with PollCount at 31. The prompt then says "Check
// Time Out!", queues one disconnect with flag 1, asks for StartDisconnect and hides itself.
TEST_F(LockDialogsTest, UnansweredPasswordTimesOutOnThe31stPollAndCancels) {
    TfmLockPassWord d{services_, services_.sink};
    d.show();
    d.RzBmpButton1Click(); // "****" is a code of four printable characters
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.isVisible(); }, 5000));
    EXPECT_EQ(d.PollCount, 31);
    ASSERT_EQ(env_->messages.size(), 1u);
    EXPECT_EQ(env_->messages[0], "Check Time Out!");
    const auto disconnects = sentWith(Mcs::MCS_DISCONNECT);
    ASSERT_EQ(disconnects.size(), 1u);
    EXPECT_EQ(disconnects[0].queueFlag, 1);
    EXPECT_EQ(services_.calls, Calls{"StartDisconnect"});

    d.SetReplyState(1); // a verdict after the time-out finds the dialog cancelled
    // Only the dialog's timers could act on it: once both are stopped, nothing more comes.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !d.tmCheck->isActive() && !d.tmCmd->isActive(); }, 5000));
    EXPECT_TRUE(sentWith(Mcs::MCS_GET_PRESET_FLAGS).empty());
}

// Each way of closing the prompt after a submit counts as a cancel: one disconnect frame, one
// StartDisconnect call, and polling stopped.
TEST_F(LockDialogsTest, CancelAndTheCloseBoxDropTheConnection) {
    const struct {
        const char* name;
        std::function<void(TfmLockPassWord&)> close;
    } cases[] = {
        {"Cancel",
         [](TfmLockPassWord& d) {
             QTest::mouseClick(d.bnCancel, Qt::LeftButton, {}, QPoint(5, 5));
         }},
        {"Escape", [](TfmLockPassWord& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box", [](TfmLockPassWord& d) { d.close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Frames and calls are cleared on each round because all three cases share the fixture's
        // records.
        sent().clear();
        services_.calls.clear();
        TfmLockPassWord d{services_, services_.sink};
        d.show();
        d.RzBmpButton1Click();
        c.close(d);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(sentWith(Mcs::MCS_DISCONNECT).size(), 1u);
        EXPECT_EQ(services_.calls, Calls{"StartDisconnect"});
        EXPECT_FALSE(d.tmCheck->isActive());
    }
}

// The code boxes hide each character as "*", whatever the style would draw for a hidden one.
TEST_F(LockDialogsTest, CodeBoxesShowEachCharacterAsAStar) {
    TfmLockSetup setup{services_, services_.sink};
    TfmLockPassWord prompt{services_, services_.sink};
    // Both code boxes turn lower-case input into upper-case text, while displayText shows one star
    // per character.
    for (QDialog* d : std::initializer_list<QDialog*>{&setup, &prompt}) {
        SCOPED_TRACE(d->objectName().toStdString());
        d->show();
        auto* box = d->findChild<EditBox*>("edName");
        ASSERT_NE(box, nullptr);
        typeCode(box, "ab1");
        EXPECT_EQ(box->text(), "AB1");
        EXPECT_EQ(box->displayText(), "***");
        d->hide();
    }
}
