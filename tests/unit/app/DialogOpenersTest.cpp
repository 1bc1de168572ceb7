// The menu items and buttons of the main window that open dialogs.
#include "tests/ui/FormsTestSupport.h"

#include "dialogs/TfmNetworkSetup.h"
#include "platform/BitmapButton.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QTest>
#include <QWindow>

namespace {
// The forms as at start-up: the main window opens its dialogs.
class DialogOpenersTest : public FormsFixture {};
} // namespace

TEST_F(DialogOpenersTest, MenuItemsAndButtonsOpenTheirDialogsModally) {
    const struct {
        const char* control;
        bool isButton;
        const char* dialog;
    } cases[] = {
        {"Link", false, "fmLinkSel"},
        {"Copy", false, "fmCopy"},
        {"ChNameList", false, "fmChNameList"},
        {"TestTone", false, "fmTest"},
        {"Lock", false, "fmLockSetup"},
        {"NetworkSetup", false, "fmNetworkSetup"},
        {"Exit", false, "fmExit"},
        {"About", false, "fmAbout"},
        {"rzbLink", true, "fmLinkSel"},
        {"rzbCopy", true, "fmCopy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        env_->modals.clear();
        if (c.isButton)
            m().button(c.control)->click();
        else
            m().menuItem(c.control)->trigger();
        ASSERT_EQ(env_->modals.size(), 1u);
        EXPECT_EQ(env_->modals.front(), c.dialog);
    }
}

// About on the menu bar is an item, not an empty menu: one click opens the About box.
TEST_F(DialogOpenersTest, ClickingAboutOnTheMenuBarOpensTheAboutBox) {
    m().show();
    QMenuBar* bar = m().menuBar();
    const QRect place = bar->actionGeometry(m().menuItem("About"));
    ASSERT_TRUE(place.isValid()) << "About stands on the menu bar";
    env_->modals.clear();
    QTest::mouseClick(bar, Qt::LeftButton, {}, place.center());
    ASSERT_EQ(env_->modals.size(), 1u);
    EXPECT_EQ(env_->modals.front(), "fmAbout");
}

// The ID/IP dialog can change the address only while no processor is connected.
TEST_F(DialogOpenersTest, NetworkSetupLocksItsBoxesWhileConnected) {
    const struct {
        const char* name;
        bool connected;
        bool autoSetting;
        bool groupEnabled;
        bool boxesEnabled;
    } cases[] = {
        {"offline, manual", false, false, true, true},
        {"offline, automatic", false, true, true, false},
        {"online, manual", true, false, false, false},
        {"online, automatic", true, true, false, false},
    };
    TfmNetworkSetup& d = *fmNetworkSetup;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m().button("rzbMenuLink")
            ->setCaption(m().Translate(c.connected ? "SID_ONLINE" : "SID_OFFLINE"));
        (c.autoSetting ? d.rbAutoSetting : d.rbManualSetting)->setChecked(true);
        env_->modals.clear();
        m().NetworkSetupClick();
        ASSERT_EQ(env_->modals.size(), 1u);
        EXPECT_EQ(d.gbIpSetting->isEnabled(), c.groupEnabled);
        EXPECT_EQ(d.rbManualSetting->isEnabled(), c.groupEnabled);
        EXPECT_EQ(d.rbAutoSetting->isEnabled(), c.groupEnabled);
        const QColor colour =
            c.boxesEnabled ? TfmNetworkSetup::EditableColour : TfmNetworkSetup::LockedColour;
        for (QLineEdit* box : {d.edIp1, d.edIp2, d.edIp3, d.edIp4, d.edId}) {
            SCOPED_TRACE(box->objectName().toStdString());
            EXPECT_EQ(box->isEnabled(), c.boxesEnabled);
            EXPECT_EQ(box->palette().color(QPalette::Base), colour);
        }
    }
}

// "Connected" is read from the Online button's caption in the current language.
TEST_F(DialogOpenersTest, NetworkSetupReadsConnectedFromTheButtonInTheCurrentLanguage) {
    choose("ChineseSimplified");
    m().button("rzbMenuLink")
        ->setCaption("Online"); // English text, Chinese language: not connected
    m().NetworkSetupClick();
    EXPECT_TRUE(fmNetworkSetup->gbIpSetting->isEnabled());
    m().button("rzbMenuLink")->setCaption(m().Translate("SID_ONLINE"));
    m().NetworkSetupClick();
    EXPECT_FALSE(fmNetworkSetup->gbIpSetting->isEnabled());
}

// A question belongs to the window that asks it: while it is open, the window manager keeps it
// over that window, which gets the focus back once it is answered. The EQ reset question was
// kept over the main window, which then came up over the EQ window and kept the focus. The
// main window's own questions stay over the main window.
TEST_F(DialogOpenersTest, AQuestionIsKeptOverTheWindowThatAsks) {
    const struct {
        const char* asker;    // the window whose button is clicked
        const char* button;   // the button that asks
        const char* dialog;   // the question
        const char* keptOver; // the window it is kept over while it runs
    } cases[] = {
        {"fmPeqOut5", "vrbEqReset", "fmPeqRst", "fmPeqOut5"},
        {"fmPeqInA", "vrbEqReset", "fmPeqRst", "fmPeqInA"},
        {"fmMain", "rzbLink", "fmLinkSel", "fmMain"},
    };
    m().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    const QWindow* mainWindow = m().windowHandle();
    ASSERT_NE(mainWindow, nullptr);
    env_->modal = RecordingEnvironment::Modal::Script;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asker);
        QWidget* asker =
            c.asker == std::string("fmMain") ? main_.get() : m().findChild<QWidget*>(c.asker);
        ASSERT_NE(asker, nullptr);
        asker->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(asker));
        const QWindow* keptOver = nullptr;
        QString ran;
        env_->script = [&](QDialog& d) {
            ran = d.objectName();
            keptOver = d.windowHandle() ? d.windowHandle()->transientParent() : nullptr;
        };
        auto* button = asker->findChild<BitmapButton*>(c.button);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(ran, c.dialog);
        const QWidget* expected =
            c.keptOver == std::string("fmMain") ? main_.get() : m().findChild<QWidget*>(c.keptOver);
        EXPECT_EQ(keptOver, expected->windowHandle()) << "kept over the window that asked";
        auto* dialog = m().findChild<QDialog*>(c.dialog);
        ASSERT_TRUE(dialog && dialog->windowHandle());
        EXPECT_EQ(dialog->windowHandle()->transientParent(), mainWindow)
            << "afterwards the main window owns it again";
        if (asker != main_.get()) asker->hide();
    }
}
