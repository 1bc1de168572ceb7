// The EQ band column's rules without a window: typed texts, the texts shown, spin steps,
// the nudge keys, the Q rule of the commit, codes from the model and the reset's frames.
#include "tests/CommaLocale.h"

#include "device/LUnitControl.h"
#include "display/Converters.h"
#include "display/ResponseConstants.h"
#include "editors/eq/EqEntry.h"
#include "tests/unit/device/RecordingSink.h"

#include <gtest/gtest.h>

#include <optional>

using namespace EqEntry;

namespace {

// What a box shows after an accepted frequency text.
std::string shownFor(int code) {
    // Builds the text a box shows once a typed frequency is accepted: the code is turned back into
    // Hz and formatted, so the expected text is the grid frequency, not the typed one. For
    // example, "1.5k" lands on code 188, which shows "1.52K".
    return frequencyText(Converters::CodeToFreq(code));
}

} // namespace

// Expected readFrequency results: values under the grid clamp to code 0 ("10", "19.9") and values
// over it clamp to 300 ("25k", the twenty-digit string). Zero in any spelling, a minus sign, an
// exponent, a space or a suffix without digits is refused. "1,5k" gives the same code as "1k".
TEST(EqEntryTest, FrequencyTexts) {
    const struct {
        const char* typed;
        // An empty optional means readFrequency must refuse the text; the shown text is then never
        // compared.
        std::optional<int> code; // empty: refused
        const char* shown;
    } cases[] = {
        {"1k", 170, "1.00K"},   {"1000", 170, "1.00K"}, {"1kHz", 170, "1.00K"},
        {"1KHZ", 170, "1.00K"}, {"1khz", 170, "1.00K"}, {"1K", 170, "1.00K"},
        {"1.5k", 188, "1.52K"}, {".5k", 140, "500.0"},  {"100", 70, "99.2"},
        {"10", 0, "19.7"},      {"19.9", 0, "19.7"},    {"19.92", 1, "20.1"},
        {"25", 10, "24.8"},     {"25k", 300, "20.16K"}, {"20000", 300, "20.16K"},
        {"1,5k", 170, "1.00K"}, {"5.", 0, "19.7"},      {"5hzHZ", 0, "19.7"},
        {"5HzHz", {}, ""},      {"1k5", {}, ""},        {"1 kHz", {}, ""},
        {"Hz", {}, ""},         {"k", {}, ""},          {"1..5", {}, ""},
        {"0", {}, ""},          {"0k", {}, ""},         {"0.0", {}, ""},
        {"00", {}, ""},         {".0", {}, ""},         {",5", {}, ""},
        {"", {}, ""},           {".", {}, ""},          {"Hz100", {}, ""},
        {"-5", {}, ""},         {"1e9", {}, ""},        {"99999999999999999999", 300, "20.16K"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto code = readFrequency(c.typed);
        // A failed ASSERT_EQ returns from the whole test, so the cases after the first mismatch go
        // unchecked.
        ASSERT_EQ(code, c.code);
        if (code) {
            EXPECT_EQ(shownFor(*code), c.shown);
        }
    }
}

// Expected readGain results: the value is cut toward zero to 0.1 dB (3.99 gives 3.9, -2.55 gives
// -2.5) and held within ±12 dB (-15 gives -12, "13dB" gives 12). A lone "+" reads as 0, and "1-2"
// and "1,5" read only their leading 1. gainText always writes a sign and shows -0 as "+0.0".
TEST(EqEntryTest, GainTexts) {
    const struct {
        const char* typed;
        std::optional<double> dB;
        const char* shown;
    } cases[] = {
        {"3.99", 3.9, "+3.9"},   {"-2.55", -2.5, "-2.5"},
        {"-15", -12.0, "-12.0"}, {"13dB", 12.0, "+12.0"},
        {"12.5", 12.0, "+12.0"}, {"12.05", 12.0, "+12.0"},
        {"+", 0.0, "+0.0"},      {"+-5", 0.0, "+0.0"},
        {"-.5", -0.5, "-0.5"},   {"1-2", 1.0, "+1.0"},
        {"1,5", 1.0, "+1.0"},    {"-20dB", -12.0, "-12.0"},
        {"3.456", 3.4, "+3.4"},  {"-0", 0.0, "+0.0"},
        {"0", 0.0, "+0.0"},      {"-", {}, ""},
        {"5.", {}, ""},          {"--1", {}, ""},
        {"3 dB", {}, ""},        {"3dBdb", {}, ""},
        {"1.2.3", {}, ""},       {"", {}, ""},
        {".", {}, ""},           {"dB", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto dB = readGain(c.typed);
        // Presence is compared first, so *c.dB is only dereferenced when both sides hold a value.
        ASSERT_EQ(dB.has_value(), c.dB.has_value());
        if (!dB) continue;
        // EXPECT_DOUBLE_EQ allows a few ulps, because a value cut to 0.1 dB need not equal the
        // literal bit for bit.
        EXPECT_DOUBLE_EQ(*dB, *c.dB);
        EXPECT_EQ(gainText(*dB), c.shown);
    }
}

// readQ snaps to the code grid and qText shows the grid Q: "1.53" becomes code 24, shown as
// "1.60". Values past either end clamp: "200" gives 100 ("128.00") and "0.1" gives 0 ("0.40").
// Zero, negatives and trailing letters are refused.
TEST(EqEntryTest, QTexts) {
    const struct {
        const char* typed;
        std::optional<int> code;
        const char* shown;
    } cases[] = {
        {"1.5", 23, "1.50"},    {"1.53", 24, "1.60"}, {"1.02", 17, "1.06"}, {"10", 56, "10.10"},
        {"200", 100, "128.00"}, {"0.1", 0, "0.40"},   {".5", 4, "0.50"},    {"5", 44, "5.00"},
        {"0", {}, ""},          {"0.0", {}, ""},      {"1.2.3", {}, ""},    {"", {}, ""},
        {".", {}, ""},          {"-1", {}, ""},       {"1q", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto code = readQ(c.typed);
        ASSERT_EQ(code, c.code);
        if (code) {
            EXPECT_EQ(qText(*code), c.shown);
        }
    }
}

// Every Q the box writes reads back as its own code.
TEST(EqEntryTest, EveryShownQReadsBackUnchanged) {
    // Runs from 0 through QCodeMax inclusive. A text whose printed precision let it snap to a
    // neighbouring code would fail here.
    for (int code = 0; code <= QCodeMax; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(readQ(qText(code)), code);
    }
}

// The case table is built after comma is constructed, so every text is formatted while it is alive
// and must still use a point. It also shows the clamping of out-of-range Q codes 101 and -3, and
// "+0.0" for -0.0.
TEST(EqEntryTest, ShownTextsUseAPointInAnyLocale) {
    const CommaLocale comma;
    const struct {
        std::string got;
        const char* expected;
    } cases[] = {
        {shownFrequencyText(1000.0), "1.00K"},
        {shownFrequencyText(977.2), "977.2"},
        {shownFrequencyText(19.686), "19.7"},
        {frequencyText(20158.7), "20.16K"},
        {gainText(0.0), "+0.0"},
        {gainText(-0.0), "+0.0"},
        {gainText(-3.5), "-3.5"},
        {qText(101), "128.00"},
        {qText(-3), "0.40"},
        {frequencyText(Converters::CodeToFreq(169)), "977.2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
    // Reading is checked under the same locale: "1.5k" must still give 188, not stop at the point.
    EXPECT_EQ(readFrequency("1.5k"), 188) << "typed text is read in the C locale";
}

// stepCode moves one grid step and holds the result within 0..top: 300 Up with top 300 stays 300,
// and 0 Down stays 0. Step::None returns the code unchanged.
TEST(EqEntryTest, SpinStepsStayOnTheGrid) {
    const struct {
        int code;
        Step step;
        int top;
        int expected;
    } cases[] = {
        {170, Step::Up, 300, 171},   {300, Step::Up, 300, 300}, {0, Step::Down, 240, 0},
        {120, Step::Down, 240, 119}, {50, Step::None, 100, 50}, {100, Step::Up, 100, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stepCode(c.code, c.step, c.top), c.expected);
}

// Both the shifted and unshifted key on each physical key nudge Q (Plus/Equal, Minus/Underscore).
// Any key outside the table gives Spin::None with delta 0.
TEST(EqEntryTest, NudgeKeys) {
    const struct {
        int key;
        Spin spin;
        int delta;
    } cases[] = {
        {Qt::Key_Left, Spin::Frequency, -1}, {Qt::Key_Right, Spin::Frequency, +1},
        {Qt::Key_Plus, Spin::Q, +1},         {Qt::Key_Equal, Spin::Q, +1},
        {Qt::Key_Minus, Spin::Q, -1},        {Qt::Key_Underscore, Spin::Q, -1},
        {Qt::Key_Up, Spin::Gain, +1},        {Qt::Key_Down, Spin::Gain, -1},
        {Qt::Key_A, Spin::None, 0},          {Qt::Key_Return, Spin::None, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const Nudge n = nudgeOf(c.key);
        EXPECT_EQ(n.spin, c.spin);
        EXPECT_EQ(n.delta, c.delta);
    }
}

// qRule(new type, stored type, current Q, factory code) returns the Q code to apply, or nothing.
// Per the cases: entering a shelf from another type starts at code 10 unless Q is already 0.71. A
// shelf kept above Q 3.0 is pulled to code 35. Leaving for peak or allpass, or coming from a
// stored type 9, gives the factory code unless Q is already 1.7.
TEST(EqEntryTest, QRule) {
    constexpr int Factory = 25; // Q 1.7
    const struct {
        const char* name;
        int t, s;
        double q;
        std::optional<int> code;
    } cases[] = {
        {"peak becomes low shelf", 1, 0, 1.7, 10},
        {"shelf becomes another shelf", 2, 1, 3.0, 10},
        {"new shelf already at 0.71", 1, 0, 0.71, {}},
        {"shelf keeps a Q above 3.0 never", 3, 3, 5.0, 35},
        {"shelf at 3.0 stays", 4, 4, 3.0, {}},
        {"shelf becomes peak", 0, 1, 0.71, Factory},
        {"peak already at its factory Q", 0, 1, 1.7, {}},
        {"allpass from peak", 5, 0, 4.0, Factory},
        {"peak stays peak", 0, 0, 40.0, {}},
        {"stored type beyond the table", 0, 9, 4.0, Factory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qRule(c.t, c.s, c.q, Factory), c.code);
    }
    // Ties the named codes to Converters, so ShelfQLimitCode and ShelfStartQCode stay the codes of
    // ShelfQLimit and ShelfStartQ.
    EXPECT_EQ(Converters::QToCode(ShelfQLimit), ShelfQLimitCode);
    EXPECT_EQ(Converters::QToCode(ShelfStartQ), ShelfStartQCode);
}

// A stored code out of range never indexes a table (design decision 3).
TEST(EqEntryTest, StoredCodesOutOfRangeAreShownClamped) {
    // Fields run gain, freq, q, type. Each wild value is past its range (gain 0..240, freq 0..300,
    // q 0..100); the first three clamp to their tops and type falls back to 0.
    const PeqBandRecord wild{250, 301, 101, 7};
    const PeqBandRecord shown = shownBand(wild);
    EXPECT_EQ(shown.gain, 240);
    EXPECT_EQ(shown.freq, 300);
    EXPECT_EQ(shown.q, 100);
    EXPECT_EQ(shown.type, 0);
    const PeqBandRecord fine{100, 170, 40, 4};
    EXPECT_EQ(shownBand(fine), fine);
}

// Each step of the reset plan carries gain code 120, the channel's factory frequency code, Q code
// 25 and type 0. The number of bands and their frequencies differ per channel.
TEST(EqEntryTest, ResetPlanGoesFromTheLastBandToTheFirstWithFactoryBands) {
    RecordingSink sink;
    LUnitControl model(sink);
    const struct {
        int channel, bands;
        std::vector<int> freqs; // factory frequency codes, band 1 first
    } cases[] = {
        {0, 5, {49, 101, 148, 200, 255}},
        {4, 7, {31, 71, 118, 161, 200, 240, 270}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        const auto plan = resetPlan(model, c.channel, c.bands);
        ASSERT_EQ(plan.size(), c.freqs.size());
        for (std::size_t i = 0; i < plan.size(); ++i) {
            // Plan entry i belongs to band bands-1-i: with 5 bands, plan[0] is band 4 and takes
            // freqs[4] = 255.
            const int band = c.bands - 1 - static_cast<int>(i);
            EXPECT_EQ(plan[i].band, band);
            EXPECT_EQ(plan[i].record, (PeqBandRecord{120, std::uint16_t(c.freqs[band]), 25, 0}));
        }
    }
}
