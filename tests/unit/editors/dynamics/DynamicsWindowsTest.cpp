// The compressor and gate windows are one implementation each with a row of constants per
// channel; their meters; the delay, matrix and link windows' captions. On the window services
// fake.
#include "tests/FakeWindowServices.h"

#include "app/LanguageTable.h"
#include "editors/dynamics/CompWindow.h"
#include "editors/dynamics/GateWindow.h"
#include "editors/dynamics/TfmInDelay.h"
#include "editors/dynamics/TfmLinkSel.h"
#include "editors/dynamics/TfmMatrix.h"
#include "editors/dynamics/TfmOutDelay.h"
#include "platform/BitmapButton.h"
#include "platform/LevelBar.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <type_traits>

// Checked at compile time, so making two channels' windows one alias fails the build.
static_assert(!std::is_same_v<TfmCompOut1, TfmCompOut2>,
              "each output's window is a type of its own");
static_assert(!std::is_same_v<TfmGateInA, TfmGateInB>, "each input's window is a type of its own");

namespace {

// The expected text for a key, taken straight from the built-in Chinese table.
QString chinese(const char* key) {
    return LanguageTable::builtIn(LanguageName::ChineseGB).translate(key);
}

// findChild searches all descendants by object name and gives null when none matches; the meter
// test asserts against that before using the bars.
LevelBar* ownBar(QWidget& w, const char* name) {
    return w.findChild<LevelBar*>(name);
}

} // namespace

// Gates take channels 0 and 1 and compressors take channels 2 to 7, so Out n is channel n + 1.
// Every window has the same fixed size.
TEST(DynamicsWindowsTest, EachWindowTakesItsRowOfItsFamilyTable) {
    FakeWindowServices services;
    TfmCompOut1 c1{*services.model, services};
    TfmCompOut2 c2{*services.model, services};
    TfmCompOut3 c3{*services.model, services};
    TfmCompOut4 c4{*services.model, services};
    TfmCompOut5 c5{*services.model, services};
    TfmCompOut6 c6{*services.model, services};
    TfmGateInA gA{*services.model, services};
    TfmGateInB gB{*services.model, services};
    const struct {
        EditorWindow* window;
        const char* name;
        int channel;
        const char* title;
    } cases[] = {
        {&c1, "fmCompOut1", 2, "Compressor : Out1"}, {&c2, "fmCompOut2", 3, "Compressor : Out2"},
        {&c3, "fmCompOut3", 4, "Compressor : Out3"}, {&c4, "fmCompOut4", 5, "Compressor : Out4"},
        {&c5, "fmCompOut5", 6, "Compressor : Out5"}, {&c6, "fmCompOut6", 7, "Compressor : Out6"},
        {&gA, "fmGateInA", 0, "Noise Gate : InA"},   {&gB, "fmGateInB", 1, "Noise Gate : InB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.window->objectName(), c.name);
        EXPECT_EQ(c.window->Channel, c.channel);
        EXPECT_EQ(c.window->windowTitle(), c.title);
        EXPECT_EQ(c.window->size(), QSize(624, 445));
    }
}

TEST(DynamicsWindowsTest, LabelsFollowTheLanguage) {
    FakeWindowServices services;
    TfmCompOut3 comp{*services.model, services};
    TfmGateInB gate{*services.model, services};
    const struct {
        QWidget* window;
        const char* control;
        const char* key;
    } cases[] = {
        {&comp, "lbCompAttack", "SID_COMP_ATTACK"},
        {&comp, "lbCompRelease", "SID_COMP_RELEASE"},
        {&comp, "lbCompRatio", "SID_COMP_RATIO"},
        {&comp, "lbCompKnee", "SID_COMP_KNEE"},
        {&comp, "lbCompThreshold", "SID_COMP_THRESHOLD"},
        {&gate, "lbGateAttack", "SID_COMP_ATTACK"},
        {&gate, "lbGateRelease", "SID_COMP_RELEASE"},
        {&gate, "lbGateHold", "SID_COMP_HOLD"},
        {&gate, "lbGateThreshold", "SID_COMP_THRESHOLD"},
    };
    // The language is read when ApplyLanguage runs, so it must be set first. The title joins the
    // translated family name with the untranslated channel suffix.
    services.language = LanguageName::ChineseGB;
    comp.ApplyLanguage();
    gate.ApplyLanguage();
    EXPECT_EQ(comp.windowTitle(), chinese("SID_COMP") + " : Out3");
    EXPECT_EQ(gate.windowTitle(), chinese("SID_GATE") + " : InB");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        EXPECT_EQ(c.window->findChild<QLabel*>(c.control)->text(), chinese(c.key));
    }
}

// Output meters show (dB + 54) * 100 / 52 and input meters (dB + 55) * 100 / 52, truncated and
// clamped to 0..100. At -30 dB this gives 2400/52 = 46 and 2500/52 = 48. At -3 dB the input meter
// is already full.
TEST(DynamicsWindowsTest, MetersMapLevelsToBarPositions) {
    FakeWindowServices services;
    TfmCompOut1 comp{*services.model, services};
    TfmGateInA gate{*services.model, services};
    LevelBar* compLevel = ownBar(comp, "pbLevel");
    LevelBar* compLimit = ownBar(comp, "pbLimit");
    LevelBar* gateLevel = ownBar(gate, "pbLevel");
    ASSERT_TRUE(compLevel && compLimit && gateLevel);
    const struct {
        float db;
        int output; // (dB + 54) / 52
        int input;  // (dB + 55) / 52
    } cases[] = {{-80.f, 0, 0},   {-55.f, 0, 0},   {-54.5f, 0, 0},   {-54.f, 0, 1},
                 {-41.f, 25, 26}, {-30.f, 46, 48}, {-29.f, 48, 50},  {-28.f, 50, 51},
                 {-20.f, 65, 67}, {-3.f, 98, 100}, {-2.f, 100, 100}, {0.f, 100, 100},
                 {6.f, 100, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.db);
        comp.ShowLevel(c.db);
        gate.ShowLevel(c.db);
        EXPECT_EQ(compLevel->position(), c.output);
        EXPECT_EQ(gateLevel->position(), c.input);
    }
    // The limit value is shown as a percentage and truncated, so 99.9 appears as 99.
    comp.ShowLimit(100.f);
    EXPECT_EQ(compLimit->position(), 100);
    comp.ShowLimit(0.f);
    EXPECT_EQ(compLimit->position(), 0);
    comp.ShowLimit(99.9f);
    EXPECT_EQ(compLimit->position(), 99) << "truncated";
}

// The two labels are added after the output delay window is built. Their captions passing shows
// that ApplyLanguage looks the controls up by name each time it runs.
TEST(DynamicsWindowsTest, DelayMatrixAndLinkCaptions) {
    FakeWindowServices services;
    TfmOutDelay out{*services.model, services};
    TfmInDelay in{*services.model, services};
    TfmMatrix matrix{*services.model, services};
    TfmLinkSel link{*services.model, services};
    auto* ms6 = new QLabel(&out);
    ms6->setObjectName("lbDelayMsOut6");
    auto* ft1 = new QLabel(&out);
    ft1->setObjectName("lbDelayFtOut1");
    services.language = LanguageName::ChineseGB;
    for (EditorWindow* w : std::initializer_list<EditorWindow*>{&out, &in, &matrix})
        w->ApplyLanguage();
    EXPECT_EQ(out.windowTitle(), chinese("SID_OUT_DELAY"));
    EXPECT_EQ(ms6->text(), chinese("SID_UNIT_MS"));
    EXPECT_EQ(ft1->text(), chinese("SID_UNIT_FT"));
    EXPECT_EQ(in.windowTitle(), "Input Delay") << "not translated";
    EXPECT_EQ(matrix.windowTitle(), "Matrix") << "not translated";
    EXPECT_EQ(out.size(), QSize(635, 445));
    EXPECT_EQ(in.size(), QSize(624, 446));

    // The link dialog is left out of the ApplyLanguage loop, yet its captions are translated once
    // it is shown. show() also resets Modified from 1 to 0.
    link.Modified = 1;
    link.show();
    EXPECT_EQ(link.windowTitle(), chinese("SID_LINK_TITLE"));
    EXPECT_EQ(link.bnSet->caption(), chinese("SID_SET"));
    EXPECT_EQ(link.bnExit->caption(), chinese("SID_EXIT"));
    EXPECT_EQ(link.Modified, 0) << "showing clears the modified flag";
    EXPECT_EQ(link.size(), QSize(657, 297));
}
