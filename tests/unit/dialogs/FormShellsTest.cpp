// The dialogs caption themselves from the language table each time they are shown. On the
// window services fake.
#include "tests/FakeWindowServices.h"

#include "app/LanguageTable.h"
#include "device/Ipv4Text.h"
#include "dialogs/TfmChNameList.h"
#include "dialogs/TfmChannelName.h"
#include "dialogs/TfmCopy.h"
#include "dialogs/TfmHidData.h"
#include "dialogs/TfmLockPassWord.h"
#include "dialogs/TfmLockSetup.h"
#include "dialogs/TfmNetworkSetup.h"
#include "dialogs/TfmTest.h"
#include "dialogs/TrafficLineView.h"
#include "platform/BitmapButton.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Finds a control by object name and reads its caption the way its type holds it. A missing
// control, or one of another type, gives "<no control>", so a wrong name fails the comparison
// instead of dereferencing null.
QString textOfControl(QWidget& w, const char* name) {
    QWidget* c = w.findChild<QWidget*>(name);
    if (auto* l = qobject_cast<QLabel*>(c)) return l->text();
    if (auto* b = qobject_cast<BitmapButton*>(c)) return b->caption();
    if (auto* r = qobject_cast<QRadioButton*>(c)) return r->text();
    if (auto* g = qobject_cast<QGroupBox*>(c)) return g->title();
    return "<no control>";
}

// One control of a dialog and the language-table key that its caption must translate.
struct Expected {
    const char* control;
    const char* key;
};

} // namespace

// Each case builds its dialog once through a factory and lists the keys for its title and control
// captions. The dialog is then shown in Chinese and in English in turn.
TEST(FormShellsTest, EachDialogCaptionsItselfOnEveryShow) {
    FakeWindowServices services;
    FakeWindowServices* fake = &services;
    const struct {
        std::function<std::unique_ptr<QDialog>()> make;
        const char* name;
        const char* titleKey;
        std::vector<Expected> controls;
    } cases[] = {
        {[fake] { return std::make_unique<TfmChNameList>(*fake); },
         "fmChNameList",
         "SID_CH_NAME_LIST",
         {{"btnOK", "SID_SET"}, {"btnCancel", "SID_EXIT"}}},
        {[fake] { return std::make_unique<TfmChannelName>(*fake); },
         "fmChannelName",
         "SID_CH_NAME",
         {{"lbChannelName", "SID_CH_NAME"},
          {"btnOK", "SID_EXIT_OK"},
          {"bnCancel", "SID_EXIT_CANCEL"}}},
        {[fake] { return std::make_unique<TfmCopy>(*fake); },
         "fmCopy",
         "SID_COPY_TITLE",
         {{"bnExit", "SID_EXIT"}}},
        {[fake] { return std::make_unique<TfmTest>(*fake->model, *fake, fake->sink); },
         "fmTest",
         "SID_TEST_TITLE",
         {{"rbAnalogIn", "SID_ANALOG_IN"},
          {"rbPinkNoise", "SID_PINK_IN"},
          {"rbWhiteNoise", "SID_WHITE_IN"},
          {"rbSineWave", "SID_SINE_IN"},
          {"bnExit", "SID_EXIT"}}},
        {[fake] { return std::make_unique<TfmLockSetup>(*fake, fake->sink); },
         "fmLockSetup",
         "SID_LOCK_TITLE",
         {{"lblLockPassword", "SID_LOCK_PASSWORD"},
          {"btnOK", "SID_EXIT_OK"},
          {"btnExit", "SID_EXIT_CANCEL"}}},
        {[fake] { return std::make_unique<TfmLockPassWord>(*fake, fake->sink); },
         "fmLockPassWord",
         "SID_UNLOCK_TITLE",
         {{"lblLockPassword", "SID_UNLOCK_PASSWORD"},
          {"btnOK", "SID_EXIT_OK"},
          {"bnCancel", "SID_EXIT_CANCEL"}}},
        {[fake] { return std::make_unique<TfmNetworkSetup>(*fake); },
         "fmNetworkSetup",
         "SID_SET_NETWORK",
         {{"gbIpSetting", "SID_IP_ADDRESS"},
          {"rbManualSetting", "SID_MANU_NETWORK"},
          {"rbAutoSetting", "SID_AUTO_NETWORK"},
          {"gbIdSetting", "SID_INPUT_ID"},
          {"lbMessage", "SID_NUMBER"},
          {"bnSet", "SID_SET"},
          {"bnExit", "SID_EXIT"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = c.make();
        EXPECT_EQ(dialog->objectName(), c.name);
        // The same dialog instance is shown in both languages, so the captions match only if the
        // dialog reads the language again on each show rather than once when it is built.
        for (const char* language : {LanguageName::ChineseGB, LanguageName::English}) {
            SCOPED_TRACE(language);
            // The fake's language is changed while the dialog is hidden, and the show that follows
            // must pick it up.
            services.language = language;
            dialog->show();
            const LanguageTable& table = LanguageTable::builtIn(language);
            EXPECT_EQ(dialog->windowTitle(), table.translate(c.titleKey));
            for (const Expected& e : c.controls) {
                SCOPED_TRACE(e.control);
                EXPECT_EQ(textOfControl(*dialog, e.control), table.translate(e.key));
            }
            // Hidden again because show() on a visible widget does nothing, so the next language
            // gets a real show.
            dialog->hide();
        }
    }
}

// Channels 0 and 1 label the inputs InA and InB, and 2 to 7 label Out1 to Out6. Channels 8 and -1
// leave the label empty, yet Channel still stores them.
TEST(FormShellsTest, ChannelNameLabelsItsChannel) {
    TfmChannelName d{NoServices::dialog()};
    const struct {
        int channel;
        const char* label;
    } cases[] = {{0, "InA :"}, {1, "InB :"}, {2, "Out1 :"}, {7, "Out6 :"}, {8, ""}, {-1, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        d.SetChannel(c.channel);
        EXPECT_EQ(d.Channel, c.channel);
        EXPECT_EQ(d.lbChannel->text(), c.label);
    }
    // Typing the ten characters of "Subwoofers" key by key keeps only the first eight.
    QTest::keyClicks(d.edName, "Subwoofers");
    EXPECT_EQ(d.edName->text(), "Subwoofe") << "the box takes at most 8 characters";
}

TEST(FormShellsTest, NetworkSetupShowsTheDeviceAddressAndExitRestoresTheId) {
    FakeWindowServices services;
    TfmNetworkSetup d{services};
    // The address and ID are set after construction and before show, so the boxes prove they are
    // filled when the dialog is shown.
    services.deviceIp = Ipv4Text::valueOf("10.0.200.7");
    services.SetDeviceId(12);
    d.show();
    EXPECT_EQ(d.edIp1->text(), "10");
    EXPECT_EQ(d.edIp2->text(), "0");
    EXPECT_EQ(d.edIp3->text(), "200");
    EXPECT_EQ(d.edIp4->text(), "7");
    EXPECT_FALSE(d.gbIdSetting->isVisibleTo(&d)) << "the ID box is kept hidden";
    d.edId->setText("99");
    // Exit discards the typed 99, puts the device's current ID, 12, back in the box and hides the
    // dialog.
    d.bnExitClick();
    EXPECT_EQ(d.edId->text(), "12");
    EXPECT_FALSE(d.isVisible());
}

TEST(FormShellsTest, TrafficMonitorAddsSelectsAndClears) {
    TfmHidData d{NoServices::dialog()};
    EXPECT_EQ(d.windowTitle(), "Hid Data");
    d.AddLine("COM W 10 02 00");
    d.AddLine("COM R 10 02 01");
    QCoreApplication::processEvents(); // the lines reach the list at the next turn
    ASSERT_EQ(d.hbHidData->model()->rowCount(), 2);
    EXPECT_EQ(d.hbHidData->currentIndex().row(), 1) << "the newest line is selected";
    d.bnClear->click();
    EXPECT_EQ(d.hbHidData->model()->rowCount(), 0);
    EXPECT_EQ(d.bnClear->caption(), "Clear");
}
