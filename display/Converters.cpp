#include "display/Converters.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace Converters {

namespace {

double saturate(double v) {
    if (v > CodeLimit) return CodeLimit;
    if (v < -CodeLimit) return -CodeLimit;
    return v;
}

} // namespace

int GainToCode(double dB) {
    if (std::isnan(dB)) return GainCodeZero;
    return static_cast<int>(std::trunc(saturate(dB * 10.0))) + GainCodeZero;
}

double CodeToGain(int code) {
    return dbOfGainCode(code);
}

int truncRoundHalfDown(double c) {
    const double whole = std::trunc(c);
    return static_cast<int>(whole) + (c - whole > 0.5 ? 1 : 0);
}

int FreqToCode(double hz) {
    if (!(hz > 0.0)) return 0; // zero, negative, NaN
    if (std::isinf(hz)) return MaxFreqCode;
    // A subnormal hz underflows to 0 here; its logarithm is -inf.
    const double c = freqPositionOfHz(hz) + FreqCodeOneKHz;
    if (!std::isfinite(c)) return c > 0 ? MaxFreqCode : 0;
    return truncRoundHalfDown(saturate(c));
}

double CodeToFreq(int code) {
    return hzOfFreqCode(code);
}

bool firstDecimalFiveOrMore(double v) {
    // Scientific form with 14 digits after the point: 15 significant digits, correctly
    // rounded, "d.ddddddddddddddde+XX". The digit after the point of the plain form
    // is mantissa digit (exponent + 1).
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    if (res.ec != std::errc()) return false;
    const char* p = buf;
    if (*p == '-') ++p;
    char digits[15];
    int count = 0;
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9' && count < 15) digits[count++] = *p;
    if (p >= res.ptr || count != 15) return false;
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, exponent);
    const int index = exponent + 1;
    if (index < 0 || index >= count) return false; // 0.0x..., or no fraction at 15 digits
    return digits[index] >= '5';
}

int QToCode(double q) {
    if (!(q > 0.0)) return 0; // zero, negative, NaN
    if (std::isinf(q)) return MaxQCode;
    double steps = std::log(QOfMaxCode / q) / std::log(QStep);
    // A subnormal q makes the quotient overflow: steps = +inf, i.e. the smallest Q.
    if (!std::isfinite(steps)) return steps > 0 ? 0 : MaxQCode;
    if (firstDecimalFiveOrMore(steps)) steps += 1.0;
    return static_cast<int>(std::trunc(100.0 - std::trunc(saturate(steps))));
}

} // namespace Converters
