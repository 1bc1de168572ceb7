// The eight EQ windows are one implementation with a row of constants each; the shared
// window behaviour (caption on show, reload on activation) and the EQ reset dialog, on the
// window services fake.
#include "tests/FakeWindowServices.h"
#include "tests/unit/editors/eq/AllEqWindows.h"

#include "app/LanguageTable.h"
#include "device/LUnitControl.h"
#include "editors/eq/EqWindow.h"
#include "editors/eq/TfmPeqRst.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <type_traits>

// Checked at compile time: the channel windows are distinct classes, yet each derives from
// EqEditorWindow, so the tests below can hold any of them through that base.
static_assert(!std::is_same_v<TfmPeqOut1, TfmPeqOut2>,
              "each channel's window is a type of its own");
static_assert(std::is_base_of_v<EqEditorWindow, TfmPeqInA> &&
              std::is_base_of_v<EqEditorWindow, TfmPeqOut6>);

namespace {

// A window that counts its reloads and resets.
template <class Base> class Counting : public Base {
public:
    using Base::Base;
    // Each LoadFromModel call adds one here, and the base class's load never runs, so these tests
    // see only whether and how often a reload was asked for, not its effect on the controls.
    int loads = 0;
    int resets = 0;
    // The model passed to the latest load, so a test can check that activation reloads from the
    // services' own model.
    LUnitControl* loadedFrom = nullptr;
    void LoadFromModel(LUnitControl* model) override {
        ++loads;
        loadedFrom = model;
    }
    // The base class's reset is replaced as well; only the count of calls changes.
    void ResetEq() override { ++resets; }
};

// Expected texts are looked up in the built-in Chinese GB table rather than copied, so they follow
// whatever that table holds.
QString chinese(const char* key) {
    return LanguageTable::builtIn(LanguageName::ChineseGB).translate(key);
}

} // namespace

TEST(EqWindowsTest, EachWindowTakesItsRowOfTheFamilyTable) {
    FakeWindowServices services;
    AllEqWindows all{*services.model, services.sink, services};
    const struct {
        EqEditorWindow* window;
        const char* name;
        int channel;
        int bands;
        const char* title; // the layout caption, until the language is applied
        int bypassBit;
        QSize size;
    } cases[] = {
        {&all.inA, "fmPeqInA", 0, 5, "Parametric EQ & Highpass/Lowpass Filter: InA", 0, {759, 519}},
        {&all.inB, "fmPeqInB", 1, 5, "Parametric EQ & Highpass/Lowpass Filter: InB", 1, {759, 519}},
        {&all.out1, "fmPeqOut1", 2, 7, "Parametric EQ & Crossover: Out1", 0, {759, 520}},
        {&all.out2, "fmPeqOut2", 3, 7, "Parametric EQ & Crossover: Out2", 1, {759, 520}},
        {&all.out3, "fmPeqOut3", 4, 7, "Parametric EQ & Crossover: Out3", 2, {759, 520}},
        {&all.out4, "fmPeqOut4", 5, 7, "Parametric EQ & Crossover: Out4", 3, {759, 520}},
        {&all.out5, "fmPeqOut5", 6, 7, "Parametric EQ & Crossover: Out5", 4, {759, 520}},
        {&all.out6, "fmPeqOut6", 7, 7, "Parametric EQ & Crossover: Out6", 5, {759, 520}},
    };
    // The row index and the channel differ: the outputs start at channel 2, so Out1 is channel 2
    // and Out6 is channel 7.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.window->objectName(), c.name);
        EXPECT_EQ(c.window->Channel, c.channel);
        EXPECT_EQ(c.window->BandCount(), c.bands);
        // Only channels 0 and 1 (InA and InB) are inputs.
        EXPECT_EQ(c.window->IsInput(), c.channel < 2);
        // Inputs use bits 0 and 1; outputs use their channel minus 2, so Out3 on channel 4 takes
        // bit 2.
        EXPECT_EQ(c.window->Family().bypassBit(), c.bypassBit);
        EXPECT_EQ(c.window->windowTitle(), c.title);
        // Input windows are one pixel shorter than output windows (519 against 520).
        EXPECT_EQ(c.window->size(), c.size);
        // A freshly built window has no refresh pending and no update in progress.
        EXPECT_EQ(c.window->RefreshPending, 0);
        EXPECT_EQ(c.window->Updating, 0);
        // The crossover frequency boxes: centred, with their layout texts until loaded.
        const struct {
            const char* box;
            const char* text;
        } boxes[] = {{"edLowFrequency", "19.6"}, {"edUpFrequency", "20.16K"}};
        // Both boxes keep their layout texts because nothing has been loaded from the model yet.
        for (const auto& b : boxes) {
            auto* edit = c.window->findChild<EditBox*>(b.box);
            ASSERT_NE(edit, nullptr) << b.box;
            EXPECT_EQ(edit->text(), b.text) << b.box;
            EXPECT_EQ(edit->alignment(), Qt::AlignCenter) << b.box;
        }
    }
}

// Every time a window is shown, its caption, labels and type list follow the language, and
// the selected type survives the rebuilt list without raising a change.
TEST(EqWindowsTest, ShowingCaptionsTheWindowAndKeepsTheSelectedType) {
    FakeWindowServices services;
    TfmPeqOut5 w{*services.model, services.sink, services};
    auto* band = w.findChild<QLabel*>("lbPeqBand");
    auto* bypass = w.findChild<BitmapButton*>("rzbBypass");
    auto* types = w.findChild<QComboBox*>("cbPeqType");
    ASSERT_TRUE(band && bypass && types);
    // Seven types, so End selects index 6 and two Up presses leave index 4.
    ASSERT_EQ(types->count(), 7);
    QTest::keyClick(types, Qt::Key_End);
    QTest::keyClick(types, Qt::Key_Up);
    QTest::keyClick(types, Qt::Key_Up);
    ASSERT_EQ(types->currentIndex(), 4);
    // The spy is made after the selection, so it counts only changes raised while the list is
    // rebuilt by Show.
    QSignalSpy changes(types, &QComboBox::currentIndexChanged);

    // Show reads the language from the services, so it must be set beforehand.
    services.language = LanguageName::ChineseGB;
    w.Show();
    // The shown caption puts a space before the colon, unlike the layout caption in the family
    // table.
    EXPECT_EQ(w.windowTitle(), chinese("SID_OUT_PEQ") + " : Out5");
    EXPECT_EQ(band->text(), chinese("SID_EQ_BAND"));
    EXPECT_EQ(bypass->caption(), chinese("SID_EQ_BYPASS"));
    ASSERT_EQ(types->count(), 7);
    EXPECT_EQ(types->itemText(0), chinese("SID_EQ_TYPE0"));
    EXPECT_EQ(types->itemText(6), chinese("SID_EQ_TYPE6"));
    // The rebuilt list keeps index 4 and emits no currentIndexChanged.
    EXPECT_EQ(types->currentIndex(), 4);
    EXPECT_EQ(changes.count(), 0);

    // Hidden first so that the next Show is a new showing, which captions again in English.
    w.hide();
    services.language = LanguageName::English;
    w.Show();
    EXPECT_EQ(w.windowTitle(), "Parametric EQ & Crossover : Out5");
    EXPECT_EQ(band->text(), "PEQ Band");
    EXPECT_EQ(types->itemText(4), "High Pass");
}

TEST(EqWindowsTest, ShowBringsTheWindowUpWithoutModality) {
    FakeWindowServices services;
    Counting<TfmPeqInB> w{*services.model, services.sink, services};
    w.Show();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isModal());
    EXPECT_EQ(w.windowModality(), Qt::NonModal);
    // A second showing of a visible window must not reload it, as the load count below confirms.
    w.Show(); // showing a visible window only brings it up again
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.loads, 0) << "showing does not reload";
}

TEST(EqWindowsTest, ActivationReloadsOnlyAMarkedWindowAndOnlyOnce) {
    FakeWindowServices services;
    Counting<TfmPeqOut2> w{*services.model, services.sink, services};
    // An unmarked window ignores activation.
    w.FormActivate();
    EXPECT_EQ(w.loads, 0) << "an unmarked window keeps what it shows";
    w.SetRefreshPending();
    EXPECT_EQ(w.RefreshPending, 1);
    EXPECT_EQ(w.loads, 0) << "marking does nothing else";
    // The mark makes activation reload once, from the services' model, and clears it.
    w.FormActivate();
    EXPECT_EQ(w.loads, 1);
    EXPECT_EQ(w.loadedFrom, services.model.get());
    EXPECT_EQ(w.RefreshPending, 0);
    // The mark is already cleared, so this activation loads nothing.
    w.FormActivate();
    EXPECT_EQ(w.loads, 1);
}

// The window's activation by the window system runs the same path.
TEST(EqWindowsTest, WindowActivationEventReloadsAMarkedWindow) {
    FakeWindowServices services;
    Counting<TfmPeqOut4> w{*services.model, services.sink, services};
    w.SetRefreshPending();
    // sendEvent delivers the event synchronously, so the counts can be checked straight
    // afterwards.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&w, &activate);
    EXPECT_EQ(w.loads, 1);
    EXPECT_EQ(w.RefreshPending, 0);
}

// OK resets the EQ of the window that asked, with its channel; a channel outside 0..7 resets
// nothing; Cancel never.
TEST(EqWindowsTest, ResetDialogResetsTheWindowThatAsked) {
    FakeWindowServices services;
    Counting<TfmPeqInA> inA{*services.model, services.sink, services};
    Counting<TfmPeqInB> inB{*services.model, services.sink, services};
    Counting<TfmPeqOut1> out1{*services.model, services.sink, services};
    Counting<TfmPeqOut2> out2{*services.model, services.sink, services};
    Counting<TfmPeqOut3> out3{*services.model, services.sink, services};
    Counting<TfmPeqOut4> out4{*services.model, services.sink, services};
    Counting<TfmPeqOut5> out5{*services.model, services.sink, services};
    Counting<TfmPeqOut6> out6{*services.model, services.sink, services};
    // The windows and resets arrays share one order, so index i names the same window in both.
    const std::array<EqEditorWindow*, 8> windows{&inA,  &inB,  &out1, &out2,
                                                 &out3, &out4, &out5, &out6};
    const std::array<int*, 8> resets{&inA.resets,  &inB.resets,  &out1.resets, &out2.resets,
                                     &out3.resets, &out4.resets, &out5.resets, &out6.resets};
    // Summing every counter shows a reset that reaches the wrong window as well as a missing one.
    auto total = [&] {
        int n = 0;
        for (int* r : resets)
            n += *r;
        return n;
    };
    TfmPeqRst dialog{services};
    for (std::size_t i = 0; i < windows.size(); ++i) {
        SCOPED_TRACE(i);
        const int before = total();
        // The dialog is given both the channel and the window that asked; the checks below show
        // that exactly that window is reset once.
        dialog.SetChannel(windows[i]->Channel, *windows[i]);
        dialog.show();
        dialog.btnOKClick();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(*resets[i], 1);
        EXPECT_EQ(total(), before + 1);
    }
    // Channels -1 and 8 lie just outside 0..7; although inA is passed as the window, no counter
    // moves, so the channel range is checked before any window is reset.
    for (int channel : {-1, 8}) {
        SCOPED_TRACE(channel);
        const int before = total();
        dialog.SetChannel(channel, inA);
        dialog.show();
        dialog.btnOKClick();
        EXPECT_EQ(total(), before) << "no window for this channel";
    }
    // Channel 3 belongs to Out2, which was already reset once in the first loop.
    dialog.SetChannel(3, out2);
    dialog.show();
    dialog.btnCancelClick();
    EXPECT_FALSE(dialog.isVisible());
    // The count is still 1 from that loop, so Cancel added nothing.
    EXPECT_EQ(out2.resets, 1) << "Cancel resets nothing";
}

TEST(EqWindowsTest, ResetDialogCaptionsItselfOnShow) {
    FakeWindowServices services;
    services.language = LanguageName::ChineseGB;
    TfmPeqRst dialog{services};
    dialog.show();
    EXPECT_EQ(dialog.size(), QSize(277, 174)) << "the dialog's client area";
    // The close box is removed, which leaves only OK and Cancel to close the dialog.
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint) << "no close box";
    EXPECT_EQ(dialog.windowTitle(), chinese("SID_PEQRST"));
    EXPECT_EQ(dialog.lbReset->text(), chinese("SID_PEQRST_RESET"));
    EXPECT_EQ(dialog.btnOK->caption(), chinese("SID_PEQRST_OK"));
    EXPECT_EQ(dialog.btnCancel->caption(), chinese("SID_PEQRST_CANCEL"));
}

// Out1, Out2 and Out4 show their layout texts until the main window's first language switch
// reaches them (through their ApplyLanguage); the other five caption themselves on every
// showing.
TEST(EqWindowsTest, OnlyFiveWindowsCaptionThemselvesWhenShown) {
    FakeWindowServices services;
    services.language = LanguageName::ChineseGB;
    TfmPeqInB inB{*services.model, services.sink, services};
    TfmPeqOut2 out2{*services.model, services.sink, services};
    TfmPeqOut5 out5{*services.model, services.sink, services};
    const struct {
        EqEditorWindow* window;
        QString shown;
    } cases[] = {
        {&inB, chinese("SID_IN_PEQ") + " : InB"},
        {&out2, "Parametric EQ & Crossover: Out2"},
        {&out5, chinese("SID_OUT_PEQ") + " : Out5"},
    };
    // Each window is hidden after it is shown, so every case starts from a hidden window.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window->objectName().toStdString());
        c.window->Show();
        EXPECT_EQ(c.window->windowTitle(), c.shown);
        c.window->hide();
    }
    // Out2's label still has its layout text after being shown in Chinese, as its caption did.
    EXPECT_EQ(out2.findChild<QLabel*>("lbXoverLower")->text(), "HighPass Filter");
    out2.ApplyLanguage(); // as the main window's language switch calls it for every editor
    // After ApplyLanguage, Out2's caption matches the form used by the self-captioning windows:
    // the translated title, then " : Out2".
    EXPECT_EQ(out2.windowTitle(), chinese("SID_OUT_PEQ") + " : Out2");
    EXPECT_EQ(out2.findChild<QLabel*>("lbXoverLower")->text(), chinese("SID_HPF"));
}
