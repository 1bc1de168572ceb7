// Delay words in ms, m and ft, typed delay texts, and the delay-line geometry.
#include "editors/dynamics/DelayUnits.h"
#include "editors/dynamics/DynamicsEntry.h"

#include <gtest/gtest.h>

using namespace DelayUnits;

namespace {
// The texts expected in the ms, metre and foot boxes for one delay position.
struct Shown {
    const char* ms;
    const char* m;
    const char* ft;
};

void expectShown(const Scale& scale, int p, const Shown& s) {
    EXPECT_EQ(formatPosition(scale, Unit::Ms, p), s.ms);
    EXPECT_EQ(formatPosition(scale, Unit::Metre, p), s.m);
    EXPECT_EQ(formatPosition(scale, Unit::Foot, p), s.ft);
}
} // namespace

TEST(DelayUnitsTest, WordsShowInEachUnit) {
    const struct {
        const char* name;
        const Scale* scale;
        int position;
        Shown shown;
    } cases[] = {
        {"out zero", &OutputScale, 0, {"0.000", "0.000", "0.000"}},
        {"out 100", &OutputScale, 100, {"2.083", "0.716", "2.348"}},
        {"out 140", &OutputScale, 140, {"2.917", "1.002", "3.287"}},
        {"out 828", &OutputScale, 828, {"17.250", "5.925", "19.440"}},
        {"out 601", &OutputScale, 601, {"12.521", "4.301", "14.110"}},
        {"out max", &OutputScale, 32640, {"680.000", "233.580", "766.329"}},
        {"in 200", &InputScale, 200, {"2.083", "0.716", "2.348"}},
        {"in max", &InputScale, 65280, {"680.000", "233.580", "766.329"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectShown(*c.scale, c.position, c.shown);
    }
    EXPECT_EQ(timeLabel(OutputScale, 100), "2.083ms");
    EXPECT_FLOAT_EQ(SamplesPerMs, 48.0f);
    EXPECT_FLOAT_EQ(DelaySoundSpeed, 343.5f);
}

// Exact halves round down, so 1.5 gives 1 and 2.5 gives 2. Anything above a half rounds up, so
// 2.51 gives 3 and 0.528 gives 1.
TEST(DelayUnitsTest, HalfStepsRoundDown) {
    const struct {
        double s;
        int expected;
    } cases[] = {{0.0, 0},      {1.5, 1}, {0.528, 1}, {0.48, 0},
                 {99.984, 100}, {2.5, 2}, {2.51, 3},  {32640.0, 32640}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(roundStep(c.s), c.expected);
    }
}

// A typed text is read in the box's unit and converted to a position. For example, "1" m is 1 /
// 0.3435 = 2.911 ms, times 48 = 139.7, which rounds to 140. Values past the range are clamped to
// the scale's maximum. A negative value is accepted as 0 unless the current position is already 0,
// and a text equal to the current position is rejected as unchanged.
TEST(DelayUnitsTest, TypedTextsBecomeWords) {
    using K = TypedDelay;
    const struct {
        const char* name;
        const Scale* scale;
        Unit unit;
        const char* text;
        int current;
        K::Kind kind;
        int position;
    } cases[] = {
        {"ms", &OutputScale, Unit::Ms, "2.083", 0, K::Accept, 100},
        {"m", &OutputScale, Unit::Metre, "1", 0, K::Accept, 140},
        {"ft", &OutputScale, Unit::Foot, "19.447", 0, K::Accept, 828},
        {"half goes down", &OutputScale, Unit::Ms, "0.03125", 0, K::Accept, 1},
        {"above half goes up", &OutputScale, Unit::Ms, "0.011", 5, K::Accept, 1},
        {"below half", &OutputScale, Unit::Ms, "0.01", 5, K::Accept, 0},
        {"ms above range", &OutputScale, Unit::Ms, "700", 0, K::Accept, 32640},
        {"m above range", &OutputScale, Unit::Metre, "300", 0, K::Accept, 32640},
        {"ft above range", &OutputScale, Unit::Foot, "900", 0, K::Accept, 32640},
        {"negative", &OutputScale, Unit::Ms, "-3", 50, K::Accept, 0},
        {"negative at zero", &OutputScale, Unit::Ms, "-3", 0, K::Reject, 0},
        {"plus sign", &OutputScale, Unit::Ms, "+5", 0, K::Accept, 240},
        {"dB suffix", &OutputScale, Unit::Ms, "5dB", 0, K::Accept, 240},
        {"unchanged", &OutputScale, Unit::Ms, "5", 240, K::Reject, 0},
        {"ms suffix", &OutputScale, Unit::Ms, "5ms", 0, K::Reject, 0},
        {"two points", &OutputScale, Unit::Ms, "1.2.3", 0, K::Reject, 0},
        {"two minus", &OutputScale, Unit::Ms, "--5", 0, K::Reject, 0},
        {"empty", &OutputScale, Unit::Ms, "", 0, K::Reject, 0},
        {"minus alone", &OutputScale, Unit::Ms, "-", 0, K::Reject, 0},
        {"space", &OutputScale, Unit::Ms, "5 ", 0, K::Reject, 0},
        {"sign after", &OutputScale, Unit::Ms, "5-", 0, K::NotANumber, 0},
        {"sign inside", &OutputScale, Unit::Ms, "1-2", 0, K::NotANumber, 0},
        {"both signs", &OutputScale, Unit::Ms, "+-5", 0, K::NotANumber, 0},
        {"plus alone", &OutputScale, Unit::Ms, "+", 0, K::NotANumber, 0},
        {"in ms", &InputScale, Unit::Ms, "2.083", 0, K::Accept, 200},
        {"in ms above range", &InputScale, Unit::Ms, "700", 0, K::Accept, 65280},
        {"in m above range", &InputScale, Unit::Metre, "300", 0, K::Accept, 65280},
        {"in ft above range", &InputScale, Unit::Foot, "900", 0, K::Accept, 65280},
    };
    // A Reject or NotANumber result carries no position worth checking, so only accepted cases
    // compare it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TypedDelay r = readTypedDelay(*c.scale, c.unit, c.text, c.current);
        EXPECT_EQ(r.kind, c.kind);
        if (c.kind == K::Accept) {
            EXPECT_EQ(r.position, c.position);
        }
    }
}

TEST(DelayUnitsTest, TypedValueRules) {
    const struct {
        const char* text;
        bool numeric;
        bool isSigned;
    } cases[] = {{"", true, false},     {"12.5", true, true},  {"-", false, false},
                 {".", true, false},    {"+12", false, true},  {"1.2.3", true, false},
                 {"--1", false, false}, {"1e3", false, false}, {"++1", false, true}};
    // The two checks do not agree: empty, "." and "1.2.3" pass IsNumericText but not isSignedText,
    // while "+12" and "++1" pass only isSignedText.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DynamicsEntry::IsNumericText(c.text), c.numeric);
        EXPECT_EQ(DelayText::isSignedText(c.text), c.isSigned);
    }
    using DynamicsEntry::SuffixGroup;
    const struct {
        const char* text;
        SuffixGroup group;
        const char* expected;
    } strips[] = {
        {"5dB", SuffixGroup::Decibel, "5"}, {"12dBdb", SuffixGroup::Decibel, "12dB"},
        {"dB", SuffixGroup::Decibel, ""},   {"5ms", SuffixGroup::Decibel, "5ms"},
        {"5ft", SuffixGroup::Foot, "5"},    {"5db", SuffixGroup::Decibel, "5"},
    };
    // Only one trailing suffix of the given group is removed, with any letter case, so "12dBdb"
    // keeps "12dB". A suffix from another unit, such as "ms" under Decibel, is left in place.
    for (const auto& s : strips) {
        SCOPED_TRACE(s.text);
        EXPECT_EQ(DynamicsEntry::stripSuffix(s.text, s.group), s.expected);
    }
}

// On a 470 px output line, position 0 draws at x 40 and the maximum at 420, a 380 px span. A 475
// px input line reaches 425 instead. Those 380 px draw as 63 dashes, and a negative width draws
// none.
TEST(DelayUnitsTest, DelayLineGeometry) {
    constexpr int OutLine = 470;
    constexpr int InLine = 475;
    EXPECT_EQ(pictureLeft(0, OutLine, 32640), 40);
    EXPECT_EQ(pictureLeft(32640, OutLine, 32640), 420);
    EXPECT_EQ(pictureLeft(65280, InLine, 65280), 425);
    EXPECT_EQ(dashes(pictureLeft(32640, OutLine, 32640) - 40), std::string(63, '-'));
    EXPECT_EQ(dashes(-3), "");
    const struct {
        int x;
        int position;
        int travel;
    } drags[] = {{22, 601, 7}, {1000, 32640, 380}, {0, 0, -15}, {15, 0, 0}};
    // The drag travel is x - 15, and the position scales that travel over the span: at x 22 the
    // travel is 7, and 7 × 32640 / 380 ≈ 601. Past the end, the position clamps to the maximum; at
    // or before x 15 it is 0.
    for (const auto& d : drags) {
        SCOPED_TRACE(d.x);
        EXPECT_EQ(dragPosition(d.x, OutLine, 32640), d.position);
        EXPECT_EQ(dragTravel(d.x, OutLine), d.travel);
    }
    EXPECT_EQ(dragPosition(1000, InLine, 65280), 65280);
    // Of the three probes, only the one at (15, 14) falls in the drag zone; moving x to 35 or y to
    // 29 leaves it.
    EXPECT_TRUE(inDragZone(15, 14, 40, 29));
    EXPECT_FALSE(inDragZone(35, 14, 40, 29));
    EXPECT_FALSE(inDragZone(15, 29, 40, 29));
}
