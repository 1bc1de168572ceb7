#include "app/GainStrip.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace GainStrip {

namespace {

// Typed values beyond these are replaced before the fader sees them (tenths of a dB).
constexpr int TypedLowLimit = -900; // below -90 dB: -60 dB
constexpr int TypedLowValue = -600;
constexpr int TypedHighLimit = 200; // above +20 dB: +12 dB
constexpr int TypedHighValue = 120;
constexpr std::int64_t DigitsCap = 100000000; // integer part beyond this is far out of range

} // namespace

int clampPosition(int p) {
    return std::clamp(p, FaderMin, FaderMax);
}

int gainWordFromPosition(int p) {
    return clampPosition(p) - FaderMin;
}

int positionFromGainWord(int word) {
    return clampPosition(word + FaderMin);
}

int gainTenths(int p) {
    if (p >= FineStepLimit) return p;
    // Below -20 dB one position is 0.5 dB: -20.5 dB at -201.
    return FineStepLimit + (p - FineStepLimit) * 5;
}

double positionToDb(int p) {
    return gainTenths(p) * 0.1;
}

QString gainText(int p) {
    const int tenths = gainTenths(p);
    const int magnitude = std::abs(tenths);
    return QStringLiteral("%1%2.%3dB")
        .arg(tenths >= 0 ? QLatin1Char('+') : QLatin1Char('-'))
        .arg(magnitude / 10)
        .arg(magnitude % 10);
}

std::optional<int> typedGainPosition(std::string_view typed) {
    std::string text(typed);
    // A unit suffix anywhere in the text: drop the last two characters, once per spelling.
    for (const char* unit : {"dB", "DB", "db", "Db"})
        if (text.find(unit) != std::string::npos)
            text.resize(text.size() >= 2 ? text.size() - 2 : 0);

    if (text.empty() || text == "-" || text == ".") return std::nullopt;
    if (text.find_first_not_of("0123456789.-+") != std::string::npos) return std::nullopt;
    if (std::count(text.begin(), text.end(), '.') > 1) return std::nullopt;
    if (std::count(text.begin(), text.end(), '-') > 1) return std::nullopt;
    const std::size_t point = text.find('.');
    if (point != std::string::npos && point + 1 == text.size()) return std::nullopt;

    // The number: an optional sign, then digits with at most one point, at least one digit.
    std::size_t i = 0;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        i = 1;
    }
    std::int64_t whole = 0;
    int firstDecimal = 0;
    bool anyDigit = false;
    bool inFraction = false;
    bool firstDecimalSeen = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            inFraction = true;
        } else if (c >= '0' && c <= '9') {
            anyDigit = true;
            if (!inFraction) {
                whole = std::min<std::int64_t>(whole * 10 + (c - '0'), DigitsCap);
            } else if (!firstDecimalSeen) {
                // Only one digit after the point counts; the rest are dropped, not rounded.
                firstDecimal = c - '0';
                firstDecimalSeen = true;
            }
        } else {
            return std::nullopt; // a sign that is not in front
        }
    }
    if (!anyDigit) return std::nullopt;

    std::int64_t tenths = whole * 10 + firstDecimal;
    if (negative) tenths = -tenths;
    // Below -20 dB only half-dB steps exist: a first decimal 0..4 goes, 6..9 becomes 5.
    if (tenths < FineStepLimit) {
        const int d = firstDecimal;
        if (d < 5)
            tenths += d;
        else if (d > 5)
            tenths += d - 5;
    }
    if (tenths < TypedLowLimit) tenths = TypedLowValue;
    if (tenths > TypedHighLimit) tenths = TypedHighValue;

    int q = static_cast<int>(tenths);
    if (q < FineStepLimit) q = (q - FineStepLimit) / 5 + FineStepLimit;
    return q;
}

std::optional<int> typedGainChange(std::string_view text, int currentPosition) {
    const std::optional<int> q = typedGainPosition(text);
    if (!q || *q == currentPosition) return std::nullopt;
    return q;
}

} // namespace GainStrip
