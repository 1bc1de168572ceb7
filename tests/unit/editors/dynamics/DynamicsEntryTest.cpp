// The value boxes' reading rules and the transfer curves, without a window.
#include "editors/dynamics/DynamicsEntry.h"
#include "editors/dynamics/DynamicsCurve.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace DynamicsEntry;

namespace {

// Short names for the three outcomes keep each case on one line. Only Accepted moves the bar, so
// only those rows carry a meaningful new position.
constexpr Outcome Acc = Outcome::Accepted;
constexpr Outcome Rej = Outcome::Rejected;
constexpr Outcome Inv = Outcome::Invalid;

// newPosition is written as 0 for rows that are not accepted, because runCases never reads it for
// them.
struct BoxCase {
    const char* typed;
    int position; // where the bar stands
    Outcome outcome;
    int newPosition; // when accepted
};

// Reads each case through readBox with the bar's range and its current position, and compares the
// position only for accepted rows. SCOPED_TRACE tags every failure with the typed text.
void runCases(BoxRule rule, int min, int max, std::initializer_list<BoxCase> cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const Entry e = readBox(rule, c.typed, min, max, c.position);
        EXPECT_EQ(e.outcome, c.outcome);
        if (c.outcome == Acc) {
            EXPECT_EQ(e.position, c.newPosition);
        }
    }
}

} // namespace

// Only the characters are checked: the empty string and several dots still count as numeric, while
// a sign, a space or a unit does not.
TEST(DynamicsEntryTest, RatioTablesAndNumericText) {
    EXPECT_EQ(RatioTable[9], 4.0);
    EXPECT_EQ(RatioTable[15], 20.1);
    EXPECT_STREQ(RatioText[13], "10.0");
    EXPECT_STREQ(RatioText[15], "Limit");
    const struct {
        const char* text;
        bool numeric;
    } cases[] = {{"", true},    {"0123456789.", true}, {"1.2.3", true},
                 {"-1", false}, {" 50", false},        {"5ms", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsNumericText(c.text), c.numeric);
    }
}

// Each suffix of the group found in the text drops two characters from the end, whatever the
// suffix's length. "5DBdB" loses four characters and becomes "5", "12dBdb" matches once and loses
// two, and the one-letter suffix in "3m" takes the digit with it.
TEST(DynamicsEntryTest, SuffixStripDropsTwoCharactersPerSuffixFound) {
    const struct {
        const char* text;
        SuffixGroup group;
        const char* stripped;
    } cases[] = {
        {"20dB", SuffixGroup::Decibel, "20"},
        {"12dBdb", SuffixGroup::Decibel, "12dB"},
        {"dB", SuffixGroup::Decibel, ""},
        {"5DBdB", SuffixGroup::Decibel, "5"},
        {"50MS", SuffixGroup::DynamicsMs, "50"},
        {"50ms", SuffixGroup::Decibel, "50ms"},
        {"d", SuffixGroup::Decibel, "d"},
        {"3m", SuffixGroup::Metre, ""} /* two characters go, the digit too */,
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(stripSuffix(c.text, c.group), c.stripped);
    }
}

// Positions count half decibels, so a typed value is doubled and cut toward zero: 12.99 gives
// 25.98 and then 25, and -12.7 gives -25. The result is clamped to -180..40. A result equal to the
// current position is rejected even when only the clamp makes it so, as "-95" from -180 shows.
TEST(DynamicsEntryTest, ThresholdBox) {
    runCases(BoxRule::Threshold, -180, 40,
             {
                 {"20dB", 0, Acc, 40},   {"20 dB", 0, Rej, 0},   {"12dBdb", 0, Rej, 0},
                 {"-", 0, Rej, 0},       {".", 0, Rej, 0},       {"1.2.3", 0, Rej, 0},
                 {"--5", 0, Rej, 0},     {"12.", 0, Rej, 0},     {"", 0, Rej, 0},
                 {"12.3", 0, Acc, 24},   {"12.4", 0, Acc, 24},   {"12.0", 0, Acc, 24},
                 {"12.5", 0, Acc, 25},   {"12.55", 0, Acc, 25},  {"12.99", 0, Acc, 25},
                 {"-12.3", 0, Acc, -24}, {"-12.7", 0, Acc, -25}, {"+12.3", 0, Acc, 24},
                 {"-0.3", 10, Acc, 0},   {"-95", 0, Acc, -180},  {"25", 0, Acc, 40},
                 {"12", 24, Rej, 0},     {"-90", -180, Rej, 0},  {"-95", -180, Rej, 0},
                 {".7", 0, Acc, 1},      {"5-", 0, Inv, 0},      {"1+2", 0, Inv, 0},
                 {"+", 0, Inv, 0},       {"+-5", 0, Inv, 0},     {"1.-", 0, Inv, 0},
                 {".3", 0, Inv, 0},      {"-.3", 0, Inv, 0},
             });
}

// Accepted positions run past the 0 maximum passed in and stop at 40: "25" gives 40.
TEST(DynamicsEntryTest, GateThresholdKeepsTheCompressorLimits) {
    // The gate's bar ends at 0 dB; above it the bar clamps, but the request still differs.
    runCases(BoxRule::Threshold, -180, 0,
             {{"10", 0, Acc, 20}, {"25", -20, Acc, 40}, {"0", 0, Rej, 0}});
}

// A typed ratio, bare or as 1:x, becomes an index into RatioTable: "4" and "1:4" both give 9, the
// entry 4.0. The index is not held to 15, since "25" gives 16, and typing the current value is
// still accepted.
TEST(DynamicsEntryTest, RatioBox) {
    runCases(
        BoxRule::Ratio, 0, 15,
        {
            {"4", 0, Acc, 9},     {"4.5", 0, Acc, 10},  {"1:4", 0, Acc, 9},
            {"0.5", 3, Acc, 0},   {"20", 0, Acc, 14},   {"20.05", 0, Acc, 15},
            {"25", 0, Acc, 16},   {"4dB", 0, Acc, 9},   {"4", 9, Acc, 9} /* no unchanged test */,
            {"2:4", 0, Rej, 0},   {"1:2:3", 0, Rej, 0}, {"1.5.2", 0, Rej, 0},
            {"4.", 0, Rej, 0},    {"1:", 0, Rej, 0},    {":", 0, Rej, 0},
            {"", 0, Rej, 0},      {"a", 0, Rej, 0},     {"15:3", 0, Inv, 0},
            {"1:4dB", 0, Inv, 0}, {"1.7", 0, Acc, 4},   {"1:1.7", 0, Acc, 4},
            {"1.70", 0, Acc, 4},
        });
}

// The box shows the position plus one, so the typed time minus one is the new position, clamped
// into the range: "51ms" gives 50. Typing what the box already shows ("50" at 49) is rejected.
TEST(DynamicsEntryTest, TimeBoxes) {
    // attack 0..998, release 9..2999, hold 9..998; the box shows position + 1
    runCases(BoxRule::Time, 0, 998,
             {{"0", 49, Acc, 0},
              {"5000", 49, Acc, 998},
              {"1500", 49, Acc, 998},
              {"50", 49, Rej, 0},
              {"51ms", 49, Acc, 50},
              {" 50", 0, Rej, 0},
              {"", 0, Rej, 0},
              {"2.5", 0, Inv, 0},
              {".", 0, Inv, 0},
              {"99999999999", 0, Inv, 0}});
    // Release starts at 9, so "5" (giving 4) and "0" (giving -1) are both clamped up to 9.
    runCases(BoxRule::Time, 9, 2999,
             {{"5", 99, Acc, 9}, {"0", 99, Acc, 9}, {"3500", 99, Acc, 2999}});
    runCases(BoxRule::Time, 9, 998,
             {{"5", 99, Acc, 9}, {"1200", 99, Acc, 998}, {"50MS", 99, Acc, 49}});
}

// Knee values map straight to positions and are clamped at 12; the current value is rejected.
TEST(DynamicsEntryTest, KneeBox) {
    runCases(BoxRule::Knee, 0, 12,
             {{"6dB", 0, Acc, 6},
              {"13", 0, Acc, 12},
              {"abc", 0, Rej, 0},
              {"6", 6, Rej, 0},
              {"-1", 3, Rej, 0}});
}

// Threshold text halves the position and shows a sign and one decimal, so -1 gives "-0.5dB".
// loadedTimeText right-aligns the shown value to three characters and passes wider numbers uncut.
TEST(DynamicsEntryTest, BoxTexts) {
    const struct {
        BoxRule rule;
        int position;
        const char* text;
    } cases[] = {
        {BoxRule::Threshold, 25, "+12.5dB"},
        {BoxRule::Threshold, 0, "+0.0dB"},
        {BoxRule::Threshold, -60, "-30.0dB"},
        {BoxRule::Threshold, -1, "-0.5dB"},
        {BoxRule::Threshold, 40, "+20.0dB"},
        {BoxRule::Threshold, -180, "-90.0dB"},
        {BoxRule::Ratio, 9, "4.0"},
        {BoxRule::Ratio, 15, "Limit"},
        {BoxRule::Time, 49, "50"},
        {BoxRule::Knee, 6, "6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(boxText(c.rule, c.position), c.text);
    }
    EXPECT_EQ(loadedTimeText(49), " 50");
    EXPECT_EQ(loadedTimeText(0), "  1");
    EXPECT_EQ(loadedTimeText(1200), "1201");
}

// With threshold T in dB (half the position), knee K and ratio r, the points run (20, top), (T+K,
// T+K/r), (T-K, T-K), (-100, -100). In the first case T = -30 and K = 12, so the knee ends at
// (-18, -27) and the top is -27 + 38/4 = -17.5. The marker sits at (T+0.2, T-0.4). Ratio index 15
// and 200 both give a flat line at T.
TEST(DynamicsCurveTest, CompressorCurves) {
    using DynamicsCurve::Point;
    const struct {
        const char* name;
        int threshold, knee, ratio;
        std::array<Point, 4> curve;
        Point marker;
    } cases[] = {
        {"knee 12, ratio 4",
         -60,
         12,
         9,
         {{{20, -17.5}, {-18, -27}, {-42, -42}, {-100, -100}}},
         {-29.8, -30.4}},
        {"limiter", -20, 0, 15, {{{20, -10}, {-10, -10}, {-10, -10}, {-100, -100}}}, {-9.8, -10.4}},
        {"unity at the top",
         40,
         0,
         0,
         {{{20, 20}, {20, 20}, {20, 20}, {-100, -100}}},
         {20.2, 19.6}},
        {"ratio above the table",
         -20,
         0,
         200,
         {{{20, -10}, {-10, -10}, {-10, -10}, {-100, -100}}},
         {-9.8, -10.4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = DynamicsCurve::compressorCurve(c.threshold, c.knee, c.ratio);
        for (std::size_t i = 0; i < c.curve.size(); ++i) {
            EXPECT_NEAR(got.curve[i].x, c.curve[i].x, 1e-4);
            EXPECT_NEAR(got.curve[i].y, c.curve[i].y, 1e-4);
        }
        EXPECT_NEAR(got.marker.x, c.marker.x, 1e-4);
        EXPECT_NEAR(got.marker.y, c.marker.y, 1e-4);
    }
}

// Threshold -180 is -90 dB, so the line is unity down to -90 and then drops straight to -100. The
// marker takes the same +0.2, -0.4 offset.
TEST(DynamicsCurveTest, GateCurve) {
    const auto g = DynamicsCurve::gateCurve(-180);
    EXPECT_EQ(g.curve[0], (DynamicsCurve::Point{20, 20}));
    EXPECT_EQ(g.curve[1], (DynamicsCurve::Point{-90, -90}));
    EXPECT_EQ(g.curve[2], (DynamicsCurve::Point{-90, -100}));
    EXPECT_NEAR(g.marker.x, -89.8, 1e-9);
    EXPECT_NEAR(g.marker.y, -90.4, 1e-9);
}

// Found by fuzzing: decimals were summed digit by digit, so "1.7" missed the table's 1.7.
// A number too large or too small for a double still reads, as infinity or 0.
TEST(DynamicsEntryTest, DecimalsReadAsTheNearestDouble) {
    // The 401-digit integer part overflows a double to infinity, and 400 zeros after the point
    // underflow to zero. EXPECT_EQ treats -0.0 and 0.0 as equal, so the tiny case does not check
    // the sign.
    const std::string huge = "9" + std::string(400, '0') + ".5";
    const std::string tiny = "-0." + std::string(400, '0') + "1";
    const struct {
        std::string typed;
        double expected;
    } cases[] = {
        {"1.7", 1.7}, {"+20.1", 20.1}, {"-0.3", -0.3},
        {"0.1", 0.1}, {"3.5", 3.5},    {huge, std::numeric_limits<double>::infinity()},
        {tiny, -0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto value = toDecimal(c.typed);
        // Stops at the first unread value, since dereferencing an empty optional is undefined.
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, c.expected);
    }
}
