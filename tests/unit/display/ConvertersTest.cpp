/*
 * Checks how gain, frequency and Q values convert to integer codes, with zero, negative,
 * non-finite, subnormal and out-of-range inputs. It also checks the two rounding helpers the
 * conversions rest on and the round trip of every code. The case tables are shared, so the
 * comma-locale test reruns exactly the same expectations.
 */
#include "display/Converters.h"
#include "tests/CommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Converters;

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

struct Case {
    const char* name;
    double input;
    int expected;
};

// Code is 120 plus the tenths of a decibel, truncated toward zero: -3.45 gives -34.5, which
// truncates to -34, so 86. Values past ±12 dB are not clamped here. NaN reads as 0 dB, and
// infinities and huge values stop at CodeLimit on either side of 120.
const Case GainCases[] = {
    {"-12 dB is the lowest code", -12.0, 0},
    {"+12 dB is the highest code", 12.0, 240},
    {"0 dB", 0.0, 120},
    {"-0.05 truncates toward zero", -0.05, 120},
    {"+0.05 truncates toward zero", 0.05, 120},
    {"-3.45", -3.45, 86},
    {"callers clamp values beyond +12", 20.0, 320},
    {"NaN is 0 dB", NaN, 120},
    {"+inf saturates", Inf, CodeLimit + 120},
    {"-inf saturates", -Inf, -CodeLimit + 120},
    {"huge finite saturates", 1e300, CodeLimit + 120},
};

// Code is 170 plus 30 * log2(hz / 1000), rounded with halves going down: 100 Hz gives 170 - 99.66,
// so 70. Non-positive, NaN and subnormal inputs give 0 and +inf gives 300, yet the largest double
// is not clamped and reaches 30591.
const Case FreqCases[] = {
    {"1 kHz is the centre code", 1000.0, 170},
    {"top of the range", 20158.7, 300},
    {"bottom of the range", 19.69, 0},
    {"100 Hz", 100.0, 70},
    {"10 kHz", 10000.0, 270},
    {"zero never reaches the logarithm", 0.0, 0},
    {"negative zero", -0.0, 0},
    {"negative", -1000.0, 0},
    {"NaN", NaN, 0},
    {"+inf", Inf, 300},
    {"-inf", -Inf, 0},
    {"subnormal underflows to the lowest code", std::numeric_limits<double>::denorm_min(), 0},
    {"largest finite stays an int", std::numeric_limits<double>::max(), 30591},
};

// Q 0.4 and Q 128 bound the code range 0 to 100, and finite Q outside that range yields codes
// outside it. Zero, negative, NaN and subnormal Q give 0, and +inf gives 100.
const Case QCases[] = {
    {"Q 128 is the top code", 128.0, 100},
    {"Q 0.71: q 89.73 rounds up to 90", 0.71, 10},
    {"Q 1.7", 1.7, 25},
    {"Q 3.0", 3.0, 35},
    {"Q 0.4 is the bottom code", 0.4, 0},
    {"larger Q gives codes above 100", 200.0, 106},
    {"smaller Q gives codes below 0", 0.2, -12},
    {"zero", 0.0, 0},
    {"negative", -2.0, 0},
    {"NaN", NaN, 0},
    {"+inf", Inf, 100},
    {"subnormal", std::numeric_limits<double>::denorm_min(), 0},
};

} // namespace

TEST(ConvertersTest, GainToCode) {
    for (const Case& c : GainCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GainToCode(c.input), c.expected);
    }
}

TEST(ConvertersTest, FreqToCode) {
    for (const Case& c : FreqCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FreqToCode(c.input), c.expected);
    }
}

TEST(ConvertersTest, QToCode) {
    for (const Case& c : QCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QToCode(c.input), c.expected);
    }
}

// Each frequency code must come back from its own frequency, so CodeToFreq has to land inside the
// band that FreqToCode rounds to that code.
TEST(ConvertersTest, EveryCodeRoundTrips) {
    for (int code = 0; code <= MaxFreqCode; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(FreqToCode(CodeToFreq(code)), code);
    }
    for (int code = 0; code <= 240; ++code) {
        SCOPED_TRACE(code);
        // Gains are typed with one decimal, so the round trip goes through the text value.
        EXPECT_EQ(GainToCode(std::round(CodeToGain(code) * 10.0) / 10.0), code);
    }
    EXPECT_DOUBLE_EQ(CodeToFreq(170), 1000.0);
    EXPECT_NEAR(CodeToFreq(0), 19.69, 0.01);
    EXPECT_NEAR(CodeToFreq(300), 20158.7, 0.1);
    EXPECT_DOUBLE_EQ(CodeToGain(0), -12.0);
}

// Only a fraction strictly above .5 rounds up, and negative values give 0.
TEST(ConvertersTest, FrequencyHalfwayBetweenCodesRoundsDown) {
    const struct {
        const char* name;
        double c;
        int expected;
    } cases[] = {
        {"exactly .5 stays", 170.5, 170},
        {"just above .5 goes up", std::nextafter(170.5, 171.0), 171},
        {"just below .5 stays", std::nextafter(170.5, 170.0), 170},
        {"whole", 42.0, 42},
        {"negative fraction never rounds up", -0.7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(truncRoundHalfDown(c.c), c.expected);
    }

    // A frequency whose code value is exactly 170.5: found next to 1000 * FreqStep^0.5.
    double hz = 1000.0 * std::pow(FreqStep, 0.5);
    // codeValue restates the code formula. The first loop steps up one double at a time until the
    // value reaches 170.5, and the second steps back until it no longer exceeds it; each loop
    // stops after 4096 steps.
    auto codeValue = [](double f) { return std::log(f * 0.001) / std::log(FreqStep) + 170.0; };
    for (int i = 0; i < 4096 && codeValue(hz) < 170.5; ++i)
        hz = std::nextafter(hz, Inf);
    for (int i = 0; i < 4096 && codeValue(hz) > 170.5; ++i)
        hz = std::nextafter(hz, 0.0);
    ASSERT_EQ(codeValue(hz), 170.5) << "no frequency with an exact .5 code found near " << hz;
    EXPECT_EQ(FreqToCode(hz), 170);
    double above = hz;
    // The first double past the exact .5 value must already round up.
    while (codeValue(above) == 170.5)
        above = std::nextafter(above, Inf);
    EXPECT_EQ(FreqToCode(above), 171);
}

// firstDecimalFiveOrMore reads the first decimal of the value written with 15 significant digits.
// 1e15 + 0.5 needs 16 digits, so its text has no fraction at all.
TEST(ConvertersTest, FirstDecimalOfFifteenDigitText) {
    static_assert(1.4999999999999998 < 1.5, "the rounding case must lie below 1.5");
    const struct {
        const char* name;
        double v;
        bool expected;
    } cases[] = {
        {"89.73", 89.73, true},
        {"89.49", 89.49, false},
        {"exactly .5", 2.5, true},
        {"whole number has no point", 90.0, false},
        {"0.7", 0.7, true},
        {"0.07", 0.07, false},
        {"negative -3.7", -3.7, true},
        {"negative -3.2", -3.2, false},
        // 15 significant digits round the largest double below 1.5 up to .5.
        {"rounded at the 15th digit", 1.4999999999999998, true},
        {"1.4999999999999 stays", 1.4999999999999, false},
        {"zero", 0.0, false},
        {"too large for a fraction", 1e15 + 0.5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(firstDecimalFiveOrMore(c.v), c.expected);
    }
}

// The Q rule reads a printed number; a comma locale must not change it.
TEST(ConvertersTest, QCodesAreTheSameUnderACommaLocale) {
    // If the locale cannot be set, the test fails rather than passing silently, and the frequency
    // cases are rerun alongside the Q cases.
    CommaLocale locale;
    ASSERT_TRUE(locale.active()) << "cannot test under a comma-decimal locale: "
                                 << locale.problem();
    for (const Case& c : QCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QToCode(c.input), c.expected);
    }
    for (const Case& c : FreqCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FreqToCode(c.input), c.expected);
    }
}
