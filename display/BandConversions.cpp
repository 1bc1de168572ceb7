/*
 * Converts between physical values and the band table's frequency and Q codes, and formats and
 * parses the number texts shown. Rounding goes through decimal text from std::to_chars, so results
 * follow the printed digits rather than the binary value.
 */
#include "display/BandConversions.h"

#include "display/ResponseConstants.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

int FreqToIndex(double value, bool kHz) {
    const double hz = kHz ? value * 1000.0 : value;
    if (!std::isfinite(hz) || hz <= 0.0) return 0;
    const double a = freqPositionOfHz(hz) + FreqCodeOneKHz;
    // The negated comparison also rejects NaN, for which every comparison is false.
    if (!(a > 0.0)) return 0;
    if (a >= FreqCodeMax) return FreqCodeMax;
    int code = static_cast<int>(a);
    // A fraction of exactly .5 stays down: 12.5 gives 12, 12.51 gives 13.
    if (a - code > 0.5) ++code;
    return std::min(code, FreqCodeMax);
}

double IndexToFreq(int code) {
    return freqValueOfCode(code);
}

int QValueToIndex(double q) {
    if (!std::isfinite(q) || q <= 0.0) return 0;
    double n = std::log(128.0 / q) / std::log(1.0594);
    // "Increased by 1 when the first digit after the decimal point is above 4",
    // read from the number's text.
    const std::string text = BandText::shortest(n);
    const auto point = text.find('.');
    // For q = 1, n is about 84.09; its first decimal is 0, so n truncates to 84 and the index is
    // 16. A first decimal of 5 or more adds one before the truncation.
    if (point != std::string::npos && point + 1 < text.size() && text[point + 1] > '4') n += 1.0;
    n = std::min(std::trunc(n), 100.0);
    const double index = std::trunc(100.0 - n);
    return static_cast<int>(std::clamp(index, 0.0, 100.0));
}

double IndexToQValue(int index) {
    // The byte cast wraps the index, so 256 acts as 0. Index 100 gives k = 0 and q = 128.00;
    // parsing the two-decimal text makes the result exactly what that text reads.
    const int k = 100 - static_cast<int>(static_cast<std::uint8_t>(index));
    const double q = 128.0 / std::pow(1.0594, k);
    const std::string text = BandText::fixed(q, 2);
    double out = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

namespace BandText {

std::string fixed(double value, int decimals, int width) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    std::string s(buf, r.ptr);
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
    return s;
}

std::string shortest(double value) {
    // Negative zero also compares equal, so it prints "0" rather than "-0".
    if (value == 0.0) return "0";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    return std::string(buf, r.ptr);
}

double roundThreeSignificant(double value) {
    if (value == 0.0 || !std::isfinite(value)) return value;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 3);
    double out = 0.0;
    // Rounds through three-digit text: 12.7964 prints as "12.8" and parses back as 12.8.
    std::from_chars(buf, r.ptr, out);
    return out;
}

std::string threeSignificant(double value) {
    return fixed(roundThreeSignificant(value), 2);
}

std::string frequency(double hz) {
    // 1000 Hz gives "1.00KHz"; 8.5 Hz gives " 8.5Hz", padded to four characters.
    if (hz >= 1000.0) return fixed(hz * 0.001, 2, 4) + "KHz";
    return fixed(hz, 1, 4) + "Hz";
}

double leadingNumber(std::string_view text) {
    std::size_t end = 0;
    if (end < text.size() && text[end] == '-') ++end;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
    }
    double value = 0.0;
    std::string s(text.substr(0, end));
    // A sign or point with no digits is no number; "12." loses its point and parses as 12.
    if (s == "-" || s == "." || s == "-.") return 0.0;
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s.empty()) return 0.0;
    std::from_chars(s.data(), s.data() + s.size(), value);
    return value;
}

} // namespace BandText
