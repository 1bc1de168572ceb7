/*
 * Drives the network setup dialog on two hosts, the window services fake and a recording main
 * window. It checks how the address and ID boxes clamp typed text, select on click and follow the
 * device address, and what Set and the automatic setting apply. A fixture template shows the
 * dialog as the active window over the chosen host's services. For the span of each test it
 * publishes the dialog and an information dialog through the fmNetworkSetup and fmInformation
 * globals.
 */
#include "app/TfmMain.h"
#include "device/Ipv4Text.h"
#include "device/links/NetDiscovery.h"
#include "dialogs/TfmInformation.h"
#include "dialogs/TfmNetworkSetup.h"
#include "tests/FakeWindowServices.h"
#include "tests/unit/dialogs/DialogTestSupport.h"
#include "tests/unit/platform/LoopbackPeer.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The dialog (as fmNetworkSetup) and an information dialog on the services a host hands them,
// with the device at 10.0.200.7, id 12.
template <class Host> class NetworkSetupFixture : protected Host, public ::testing::Test {
protected:
    void SetUp() override {
        fmInformation = &info_;
        fmNetworkSetup = &d_;
        Host::services().SetDeviceIp(Ipv4Text::valueOf("10.0.200.7"));
        Host::services().SetDeviceId(12);
        d_.show();
        d_.activateWindow();
        // The focus and Enter tests need the dialog to be the active window, so setup waits until
        // it is.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d_));
    }
    // The globals are cleared because info_ and d_ are destroyed together with the fixture.
    void TearDown() override {
        fmNetworkSetup = nullptr;
        fmInformation = nullptr;
    }

    QLineEdit* box(const char* name) { return d_.findChild<QLineEdit*>(name); }

    // Selecting all and pressing Delete leaves the box empty even when the text is empty; the text
    // is then typed in key by key.
    void typeInto(QLineEdit* edit, const QString& text) {
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    // Members are built after the Host base, so the services handed to info_ and d_ already exist.
    // env_ comes first, so the scripted environment is in place before the dialogs.
    EnvironmentGuard env_;
    TfmInformation info_{Host::services()};
    TfmNetworkSetup d_{Host::services()};
};

struct FakeHost {
    DialogServices& services() { return services_; }
    FakeWindowServices services_;
};

struct MainHost {
    DialogServices& services() { return *guard_.main; }
    RecordingMain& main() { return *guard_.main; }
    MainGuard guard_;
};

// The dialog on the window services fake.
class NetworkSetupTest : public NetworkSetupFixture<FakeHost> {};

// The dialog on a recording main window: what the main window makes of the applied values,
// and its own showing of the address.
class NetworkSetupMainTest : public NetworkSetupFixture<MainHost> {};

enum class Commit { Enter, Leave };

TEST_F(NetworkSetupTest, TypedValuesAreClampedOnEnterAndOnLeaving) {
    const struct {
        const char* name;
        const char* box;
        const char* typed;
        Commit commit;
        const char* shown;
    } cases[] = {
        {"octet 300 left", "edIp2", "300", Commit::Leave, "255"},
        {"octet 256 entered", "edIp4", "256", Commit::Enter, "255"},
        {"octet kept", "edIp3", "42", Commit::Enter, "42"},
        {"empty octet takes the held one back", "edIp1", "", Commit::Leave, "10"},
        {"id 0 entered", "edId", "0", Commit::Enter, "1"},
        {"id 251 entered", "edId", "251", Commit::Enter, "250"},
        {"id 999 left", "edId", "999", Commit::Leave, "250"},
        {"empty id takes the current one back", "edId", "", Commit::Enter, "12"},
    };
    d_.gbIdSetting->show(); // hidden in the program; shown here so its box can take the focus
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit* edit = box(c.box);
        ASSERT_TRUE(edit);
        typeInto(edit, c.typed);
        // Enter commits in place and selects the result. Leave commits by moving the focus to
        // another address box, edIp2 when the edit is edIp1 itself.
        if (c.commit == Commit::Enter) {
            QTest::keyClick(edit, Qt::Key_Return);
            EXPECT_EQ(edit->selectedText(), c.shown) << "Enter selects the whole text";
        } else {
            box(edit == box("edIp1") ? "edIp2" : "edIp1")->setFocus(Qt::TabFocusReason);
        }
        EXPECT_EQ(edit->text(), c.shown);
        EXPECT_TRUE(d_.isVisible()) << "Enter neither applies nor closes";
    }
    EXPECT_EQ(services_.GetDeviceId(), 12) << "clamping applies nothing";
    EXPECT_EQ(services_.deviceIp, Ipv4Text::valueOf("10.0.200.7"));
}

// A click selects the whole text, both when it brings the focus into the box and when the box
// already had it.
TEST_F(NetworkSetupTest, ClickingABoxSelectsItsWholeText) {
    d_.gbIdSetting->show();
    for (const char* name : {"edIp3", "edId"}) {
        SCOPED_TRACE(name);
        QLineEdit* edit = box(name);
        edit->setText("123");
        box("edIp1")->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
        EXPECT_TRUE(edit->hasFocus());
        EXPECT_EQ(edit->selectedText(), "123");
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
        EXPECT_EQ(edit->selectedText(), "123") << "also when it already has the focus";
    }
}

TEST_F(NetworkSetupMainTest, SetAppliesTheTypedIdAndAddress) {
    const char* octets[] = {"127", "0", "0", "50"};
    const char* names[] = {"edIp1", "edIp2", "edIp3", "edIp4"};
    for (int i = 0; i < 4; ++i)
        box(names[i])->setText(octets[i]);
    d_.edId->setText("7");
    d_.bnSet->click();
    EXPECT_EQ(main().session().commands().GetDeviceId(), 7);
    EXPECT_EQ(main().label("lbShowIdNumber")->text(), "ID : 7");
    EXPECT_EQ(main().session().DeviceIp(), Ipv4Text::valueOf("127.0.0.50"));
    EXPECT_EQ(d_.DeviceIpText(), "127.0.0.50");
    EXPECT_TRUE(env_.env->modals.empty()) << "no message";
    EXPECT_FALSE(d_.isVisible());
    // The client socket follows: a peer at that address and the device port is connected to.
    LoopbackPeer peer("127.0.0.50", NetDiscovery::DevicePort);
    ASSERT_TRUE(peer.listening());
    main().ActivateClientSocket();
    EXPECT_TRUE(peer.accept());
}

// A refused ID is reported and put back, and the typed address still goes through.
TEST_F(NetworkSetupTest, OutOfRangeIdIsReportedAndTheAddressStillApplied) {
    // "0" and "251" are out of range, and empty gives no ID. Each shows one modal with "ID Setting
    // Error" and puts 12 back, yet edIp4's 99 is still applied as 10.0.200.99.
    const struct { const char* typed; } cases[] = {{"0"}, {"251"}, {""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Shown again on each round because the previous Set hid the dialog; the address is reset
        // at the end so the next round starts from 10.0.200.7.
        d_.show();
        env_.env->modals.clear();
        info_.lbMessage->clear();
        d_.edIp4->setText("99");
        d_.edId->setText(c.typed);
        d_.bnSetClick();
        EXPECT_EQ(env_.env->modals.size(), 1u);
        EXPECT_EQ(info_.lbMessage->text(), "ID Setting Error");
        EXPECT_EQ(d_.edId->text(), "12");
        EXPECT_EQ(services_.GetDeviceId(), 12);
        EXPECT_EQ(services_.deviceIp, Ipv4Text::valueOf("10.0.200.99"));
        EXPECT_FALSE(d_.isVisible());
        services_.deviceIp = Ipv4Text::valueOf("10.0.200.7");
    }
}

TEST_F(NetworkSetupTest, AutomaticSettingLocksTheBoxesAndAppliesOnlyTheId) {
    // The radio buttons are made visible so that the mouse clicks reach them.
    d_.rbAutoSetting->setVisible(true);
    d_.rbManualSetting->setVisible(true);
    QTest::mouseClick(d_.rbAutoSetting, Qt::LeftButton, {},
                      QPoint(6, d_.rbAutoSetting->height() / 2));
    ASSERT_TRUE(d_.rbAutoSetting->isChecked());
    // Choosing automatic disables the four address boxes and paints them LockedColour. Set then
    // applies only the ID 30, and the address stays at 10.0.200.7. Choosing manual enables the
    // boxes again, painted EditableColour.
    for (QLineEdit* edit : {d_.edIp1, d_.edIp2, d_.edIp3, d_.edIp4}) {
        EXPECT_FALSE(edit->isEnabled());
        EXPECT_EQ(edit->palette().color(QPalette::Base), TfmNetworkSetup::LockedColour);
    }
    d_.edIp1->setText("1");
    d_.edId->setText("30");
    d_.bnSetClick();
    EXPECT_EQ(services_.GetDeviceId(), 30);
    EXPECT_EQ(services_.deviceIp, Ipv4Text::valueOf("10.0.200.7"))
        << "the typed address is not applied";

    d_.show();
    QTest::mouseClick(d_.rbManualSetting, Qt::LeftButton, {},
                      QPoint(6, d_.rbManualSetting->height() / 2));
    for (QLineEdit* edit : {d_.edIp1, d_.edIp2, d_.edIp3, d_.edIp4}) {
        EXPECT_TRUE(edit->isEnabled());
        EXPECT_EQ(edit->palette().color(QPalette::Base), TfmNetworkSetup::EditableColour);
    }
}

// The boxes follow the device address while the dialog is open (discovery, address list);
// the ID box keeps what it holds until a button or the next opening refreshes it.
TEST_F(NetworkSetupMainTest, OpenDialogFollowsTheDeviceAddress) {
    d_.edId->setText("44");
    main().IdUDPServerUDPRead("announce", "172.16.5.9"); // a processor answers discovery
    ASSERT_EQ(main().session().DeviceIp(), Ipv4Text::valueOf("172.16.5.9"));
    EXPECT_EQ(d_.edIp1->text(), "172");
    EXPECT_EQ(d_.edIp2->text(), "16");
    EXPECT_EQ(d_.edIp3->text(), "5");
    EXPECT_EQ(d_.edIp4->text(), "9");
    EXPECT_EQ(d_.edId->text(), "44");
    d_.hide();
    d_.edIp1->setText("1");
    d_.show();
    EXPECT_EQ(d_.edIp1->text(), "172") << "each showing refills the address boxes";
    EXPECT_EQ(d_.edId->text(), QString::number(main().GetDeviceId())) << "and the ID box";
}

} // namespace
