/*
 * Checks the gain-strip arithmetic between fader positions, decibels, shown text and the device
 * gain word, and the parsing of typed gain text. Positions from -200 up step by 0.1 dB; below that
 * each step is half a decibel, so -211 is -(20 + 11 * 0.5) = -25.5 dB. The gain word is the
 * position plus 280, clamped to 0…400, and reading a word back clamps to -280…120. The typed-text
 * table runs twice, once under the normal locale and once under a comma-decimal one.
 */
#include "app/GainStrip.h"
#include "tests/CommaLocale.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

using namespace GainStrip;

namespace {

struct TypedCase {
    const char* name;
    const char* text;
    std::optional<int> position; // nullopt: refused
};

// Typed values are cut toward zero onto the scale: -25.7 is 5.7 dB past -20, which is 11.4 half-dB
// steps, cut to 11, giving -211. Values far out of range are replaced by a limit first (-95 by
// -60, 25 by 12), while -90 and 15 stay off-scale for the fader to clamp.
const TypedCase TypedCases[] = {
    {"-25.7dB becomes -25.5 dB", "-25.7dB", -211},
    {"-25.3 becomes -25.0 dB", "-25.3", -210},
    {"-20.7 becomes -20.5 dB", "-20.7", -201},
    {"-20.3 becomes -20.0 dB", "-20.3", -200},
    {"-25.5 stays", "-25.5", -211},
    {"-21 is -21.0 dB", "-21", -202},
    {"-60", "-60", -280},
    {"-70 is left to the fader", "-70", -300},
    {"-95 becomes -60 first", "-95", -280},
    {"-90 is not replaced", "-90", -340},
    {"15 is left to the fader", "15", 150},
    {"25 becomes 12 first", "25", 120},
    {"3.45 keeps one decimal, not rounded", "3.45", 34},
    {".5", ".5", 5},
    {"-.5", "-.5", -5},
    {"+3", "+3", 30},
    {"-0", "-0", 0},
    {"-20", "-20", -200},
    {"-19.95 keeps one decimal", "-19.95", -199},
    {"DB suffix", "6DB", 60},
    {"db suffix", "-1.5db", -15},
    {"Db suffix", "2Db", 20},
    {"only the last two characters go", "dB3", std::nullopt},
    {"huge number", "99999999999999999999999", 120},
    {"huge negative", "-99999999999999999999999", -280},
    {"empty", "", std::nullopt},
    {"suffix alone", "dB", std::nullopt},
    {"lone minus", "-", std::nullopt},
    {"lone point", ".", std::nullopt},
    {"point without digit", "5.", std::nullopt},
    {"two points", "1.2.3", std::nullopt},
    {"two minus signs", "--3", std::nullopt},
    {"trailing minus", "3-", std::nullopt},
    {"lone plus", "+", std::nullopt},
    {"plus then minus", "+-3", std::nullopt},
    {"trailing plus", "3+", std::nullopt},
    {"letters", "abc", std::nullopt},
    {"comma decimal", "1,5", std::nullopt},
    {"blank", " 3", std::nullopt},
    {"sign and point only", "-.", std::nullopt},
};

} // namespace

TEST(GainStripTest, TypedGainPosition) {
    for (const TypedCase& c : TypedCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(typedGainPosition(c.text), c.position);
    }
}

// A position is returned only when the text parses and differs from the current one. 15 gives 150,
// which is not 120; 25 is replaced by 12 and so matches the current 120.
TEST(GainStripTest, TypedGainChangeRefusesTheCurrentPosition) {
    const struct {
        const char* name;
        const char* text;
        int current;
        std::optional<int> set;
    } cases[] = {
        {"value already shown sends nothing", "+0.0dB", 0, std::nullopt},
        {"-3 over -3", "-3", -30, std::nullopt},
        {"15 at +12 dB still sets 150 (the fader clamps and sends again)", "15", 120, 150},
        {"25 at +12 dB sends nothing", "25", 120, std::nullopt},
        {"invalid text", "abc", 0, std::nullopt},
        {"a change", "-6", 0, -60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(typedGainChange(c.text, c.current), c.set);
    }
}

// 150 and -300 keep their own dB value and text but give the end words 400 and 0.
TEST(GainStripTest, PositionScalesAndText) {
    const struct {
        const char* name;
        int p;
        double dB;
        const char* text;
        int word;
    } cases[] = {
        {"top", 120, 12.0, "+12.0dB", 400},
        {"0 dB", 0, 0.0, "+0.0dB", 280},
        {"-0.1", -1, -0.1, "-0.1dB", 279},
        {"end of the fine scale", -200, -20.0, "-20.0dB", 80},
        {"first half-dB step", -201, -20.5, "-20.5dB", 79},
        {"-25.5", -211, -25.5, "-25.5dB", 69},
        {"bottom", -280, -60.0, "-60.0dB", 0},
        {"clamped above", 150, 15.0, "+15.0dB", 400},
        {"clamped below", -300, -70.0, "-70.0dB", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(positionToDb(c.p), c.dB);
        EXPECT_EQ(gainText(c.p), QString::fromLatin1(c.text));
        EXPECT_EQ(gainWordFromPosition(c.p), c.word);
    }
    // Reading words back clamps to the fader ends: 401 and 65535 give 120, and -5 gives -280.
    const struct {
        int word;
        int p;
    } words[] = {{0, -280}, {280, 0}, {400, 120}, {401, 120}, {65535, 120}, {-5, -280}};
    for (const auto& w : words) {
        SCOPED_TRACE(w.word);
        EXPECT_EQ(positionFromGainWord(w.word), w.p);
    }
}

// The text equals "+%1.1fdB" / "-%1.1fdB" of the single-precision magnitude everywhere
// on the fader, and typing it back gives the same position.
TEST(GainStripTest, TextMatchesPrintfAndTypesBack) {
    // Every fader position is tried: the text must equal snprintf of the same single-precision
    // magnitude, and typing that text back must return the same position.
    for (int p = FaderMin; p <= FaderMax; ++p) {
        SCOPED_TRACE(p);
        const int m = p < 0 ? -p : p;
        const float magnitude =
            p >= 0 ? float(p) * 0.1f : (m <= 200 ? float(m) * 0.1f : float(m - 200) * 0.5f + 20.0f);
        char buf[32];
        std::snprintf(buf, sizeof buf, p >= 0 ? "+%1.1fdB" : "-%1.1fdB", double(magnitude));
        EXPECT_EQ(gainText(p), QString::fromLatin1(buf));
        EXPECT_EQ(typedGainPosition(gainText(p).toStdString()), p);
    }
}

TEST(GainStripTest, ScalesAreTheSameUnderACommaLocale) {
    CommaLocale locale;
    ASSERT_TRUE(locale.active()) << "cannot test under a comma-decimal locale: "
                                 << locale.problem();
    // These literals use a point, so gainText must not take its decimal separator from the locale.
    EXPECT_EQ(gainText(-211), QStringLiteral("-25.5dB"));
    EXPECT_EQ(gainText(34), QStringLiteral("+3.4dB"));
    for (const TypedCase& c : TypedCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(typedGainPosition(c.text), c.position);
    }
}
