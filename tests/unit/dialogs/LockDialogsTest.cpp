// The panel-lock dialogs against a recording main window: what they send, in which order,
// and how the password prompt follows the processor's verdict.
#include "PanelDialogsSupport.h"

#include "device/McsCodes.h"
#include "dialogs/PanelLock.h"
#include "dialogs/TfmLockPassWord.h"
#include "dialogs/TfmLockSetup.h"
#include "platform/EditBox.h"

#include <QTest>

namespace {

using Sent = RecordingMain::Sent;

void typeCode(EditBox* box, const QString& text) {
    box->clear();
    QTest::keyClicks(box, text);
}

class LockDialogsTest : public PanelDialogsFixture {};

} // namespace

TEST_F(LockDialogsTest, SetupOffersTheCodeFromTheUserSettings) {
    TfmLockSetup d{*main_, main_->session()};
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

TEST_F(LockDialogsTest, SetupSendsTheCodeUpperCaseThenDisconnectsAndCloses) {
    main_->session().Online = 1;
    TfmLockSetup d{*main_, main_->session()};
    d.show();
    typeCode(d.edName, "ab1z");
    EXPECT_EQ(d.edName->text(), "AB1Z");
    QTest::keyClick(d.edName, Qt::Key_Return);

    ASSERT_EQ(main_->sent.size(), 2u);
    EXPECT_EQ(main_->sent[0].command, Mcs::SET_LOCK);
    EXPECT_EQ(main_->sent[0].payload, (BSTM{'A', 'B', '1', 'Z'}));
    EXPECT_EQ(main_->sent[0].queueFlag, 1);
    EXPECT_EQ(main_->sent[1].command, Mcs::MCS_DISCONNECT);
    EXPECT_EQ(main_->sent[1].queueFlag, 1);
    EXPECT_TRUE(d.isVisible()) << "the dialog closes after its own timer";
    EXPECT_FALSE(main_->tmDisconnect->isActive());

    d.RzBmpButton1Click(); // a second OK while the lock is on its way sends nothing more
    EXPECT_EQ(main_->sent.size(), 2u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.isVisible(); }, 2000));
    EXPECT_TRUE(main_->tmDisconnect->isActive()) << "the link closes after the disconnect timer";
}

TEST_F(LockDialogsTest, SetupRefusesACodeThatIsNotFourCharacters) {
    main_->session().Online = 1;
    TfmLockSetup d{*main_, main_->session()};
    d.show();
    for (const char* code : {"", "A", "12 "}) {
        SCOPED_TRACE(code);
        typeCode(d.edName, code);
        d.RzBmpButton1Click();
        EXPECT_TRUE(main_->sent.empty());
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.edName->selectedText(), d.edName->text())
            << "the box is selected for another try";
    }
}

TEST_F(LockDialogsTest, SetupOfflineSaysConnectFirstAndSendsNothing) {
    TfmLockSetup d{*main_, main_->session()};
    d.show();
    d.RzBmpButton1Click();
    EXPECT_TRUE(main_->sent.empty());
    ASSERT_EQ(env_->messages.size(), 1u);
    EXPECT_EQ(env_->messages[0], "You Must Connect First !!");
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(d.tmClose->isActive());
    EXPECT_FALSE(main_->tmDisconnect->isActive());
}

TEST_F(LockDialogsTest, SetupCancelSendsNothing) {
    main_->session().Online = 1;
    TfmLockSetup d{*main_, main_->session()};
    d.show();
    QTest::mouseClick(d.btnExit, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(main_->sent.empty());
}

TEST_F(LockDialogsTest, RightPasswordContinuesWithOneFlagsRequest) {
    TfmLockPassWord d{*main_, main_->session()};
    d.show();
    EXPECT_EQ(d.edName->text(), "****");
    EXPECT_EQ(d.edName->selectedText(), "****");
    typeCode(d.edName, "x9y8");
    QTest::keyClick(d.edName, Qt::Key_Enter);

    ASSERT_EQ(main_->sent.size(), 1u);
    EXPECT_EQ(main_->sent[0].command, Mcs::PASS_SUBMIT);
    EXPECT_EQ(main_->sent[0].payload, (BSTM{0, 'X', '9', 'Y', '8'}));
    EXPECT_EQ(main_->sent[0].queueFlag, 1);
    EXPECT_EQ(d.ReplyState, 255);
    EXPECT_TRUE(d.tmCheck->isActive());

    d.SetReplyState(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.isVisible(); }, 2000));
    const auto flags = sentWith(Mcs::MCS_GET_PRESET_FLAGS);
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0].queueFlag, 0);
    EXPECT_TRUE(sentWith(Mcs::MCS_DISCONNECT).empty());
    EXPECT_FALSE(main_->tmDisconnect->isActive());
    EXPECT_TRUE(env_->messages.empty());
}

TEST_F(LockDialogsTest, WrongPasswordSaysSoAndAllowsAnotherTry) {
    TfmLockPassWord d{*main_, main_->session()};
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

TEST_F(LockDialogsTest, ShortPasswordIsRefusedUnsent) {
    TfmLockPassWord d{*main_, main_->session()};
    d.show();
    typeCode(d.edName, "12");
    d.RzBmpButton1Click();
    EXPECT_TRUE(main_->sent.empty());
    ASSERT_EQ(env_->messages.size(), 1u);
    EXPECT_EQ(env_->messages[0], "Password Error!!");
    EXPECT_EQ(d.edName->text(), "****");
    EXPECT_TRUE(d.isVisible());
}

TEST_F(LockDialogsTest, UnansweredPasswordTimesOutOnThe31stPollAndCancels) {
    TfmLockPassWord d{*main_, main_->session()};
    d.show();
    d.RzBmpButton1Click(); // "****" is a code of four printable characters
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.isVisible(); }, 5000));
    EXPECT_EQ(d.PollCount, 31);
    ASSERT_EQ(env_->messages.size(), 1u);
    EXPECT_EQ(env_->messages[0], "Check Time Out!");
    const auto disconnects = sentWith(Mcs::MCS_DISCONNECT);
    ASSERT_EQ(disconnects.size(), 1u);
    EXPECT_EQ(disconnects[0].queueFlag, 1);
    EXPECT_TRUE(main_->tmDisconnect->isActive());

    d.SetReplyState(1); // a verdict after the time-out finds the dialog cancelled
    // Only the dialog's timers could act on it: once both are stopped, nothing more comes.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !d.tmCheck->isActive() && !d.tmCmd->isActive(); }, 5000));
    EXPECT_TRUE(sentWith(Mcs::MCS_GET_PRESET_FLAGS).empty());
}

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
        main_->sent.clear();
        main_->tmDisconnect->stop();
        TfmLockPassWord d{*main_, main_->session()};
        d.show();
        d.RzBmpButton1Click();
        c.close(d);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(sentWith(Mcs::MCS_DISCONNECT).size(), 1u);
        EXPECT_TRUE(main_->tmDisconnect->isActive());
        EXPECT_FALSE(d.tmCheck->isActive());
    }
}

// A review found the code boxes showing the style's dots; each hidden character reads "*".
TEST_F(LockDialogsTest, CodeBoxesShowEachCharacterAsAStar) {
    TfmLockSetup setup{*main_, main_->session()};
    TfmLockPassWord prompt{*main_, main_->session()};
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
