/*
 * Reads what a user typed into a dynamics value box and turns it into a track-bar position, and
 * writes positions back as box text. readBox first strips the unit suffix of the rule's group. It
 * then dispatches to a ratio, threshold or whole-number reader. Each reader returns Rejected (the
 * default Entry) for texts failing the character checks or matching the current position, Invalid
 * for texts that pass but do not convert, and Accepted with a position otherwise. boxText and
 * thresholdText give the reverse direction, and toInt and toDecimal are the strict whole-text
 * conversions the readers share.
 */
#include "editors/dynamics/DynamicsEntry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace DynamicsEntry {

namespace {

constexpr std::string_view RatioChars = "0123456789:.";
constexpr std::string_view SignedChars = "0123456789.-+";
constexpr std::string_view NumericChars = "0123456789.";
// Typed thresholds outside -90..+20 dB are clamped to these bounds before doubling into half-dB
// positions.
constexpr double ThresholdLowDb = -90.0; // typed thresholds below become this
constexpr double ThresholdHighDb = 20.0; // typed thresholds above become this
constexpr int SuffixesPerGroup = 4;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool onlyOf(std::string_view text, std::string_view allowed) {
    return std::all_of(text.begin(), text.end(),
                       [&](char c) { return allowed.find(c) != std::string_view::npos; });
}

// The suffixes of a group: first table entry and how many.
std::pair<int, int> suffixRange(SuffixGroup group) {
    // Each case gives the first index into UnitSuffixTable and how many entries follow. The metre
    // group has only two.
    switch (group) {
    case SuffixGroup::Decibel:
        return {0, SuffixesPerGroup};
    case SuffixGroup::DynamicsMs:
        return {4, SuffixesPerGroup};
    case SuffixGroup::DelayMs:
        return {8, SuffixesPerGroup};
    case SuffixGroup::Metre:
        return {12, 2};
    case SuffixGroup::Foot:
        return {14, SuffixesPerGroup};
    }
    // Reached only for a value outside the enum. It gives an empty range, so nothing is stripped.
    return {0, 0};
}

// Characters outside the signed set, an empty text, a lone sign or point, two points or two
// minus signs reject a threshold text.
bool signedTextPasses(std::string_view text) {
    if (text.empty() || text == "-" || text == ".") return false;
    if (!onlyOf(text, SignedChars)) return false;
    return std::count(text.begin(), text.end(), '.') <= 1 &&
           std::count(text.begin(), text.end(), '-') <= 1;
}

Entry readRatio(std::string_view typed, std::string text, int max) {
    // An empty text, or a lone colon or point, is rejected before any parsing.
    if (text.empty() || text == ":" || text == ".") return {};
    if (!onlyOf(text, RatioChars)) return {};
    const auto dots = std::count(text.begin(), text.end(), '.');
    const auto colons = std::count(text.begin(), text.end(), ':');
    // A colon is allowed only in a text starting with '1', for the "1:n" form.
    if (dots > 1 || colons > 1 || (colons == 1 && text.front() != '1')) return {};
    // For a colon form, the number is retaken from the original typed text after its first two
    // characters. For example, "1:2.5" reads as "2.5".
    if (colons == 1) text = std::string(typed.substr(std::min<std::size_t>(2, typed.size())));
    const auto dot = text.find('.');
    // A point must have at least one digit after it: "2." is rejected.
    if (dot != std::string::npos ? dot + 1 >= text.size() : text.empty()) return {};
    const auto value = toDecimal(text);
    if (!value) return {Outcome::Invalid, 0};
    const int last = std::min(max, LimiterIndex);
    // Picks the first ratio not below the value. For example, 2.2 gives index 6 (2.5). A value
    // above every ratio gives last + 1, which the bar then clamps.
    int index = last + 1;
    for (int i = 0; i <= last; ++i) {
        if (*value <= RatioTable[i]) {
            index = i;
            break;
        }
    }
    return {Outcome::Accepted, index};
}

Entry readThreshold(std::string text, int position) {
    if (!signedTextPasses(text)) return {};
    if (const auto dot = text.find('.'); dot != std::string::npos) {
        if (dot + 1 >= text.size()) return {};
        const char d = text[dot + 1];
        if (!isDigit(d)) return {Outcome::Invalid, 0};
        // Only the first decimal counts. Above 5, the text is cut to one decimal. Below 5, it
        // falls to the whole part. Exactly 5 keeps the text as typed, so "12.5" reads as 12.5 and
        // becomes position 25.
        if (d > '5') {
            text.resize(dot + 2); // one decimal: 12.78 reads as 12.7
        } else if (d < '5') {
            const auto whole = toInt(std::string_view(text).substr(0, dot));
            if (!whole) return {Outcome::Invalid, 0};
            text = std::to_string(*whole); // -12.3 reads as -12, -0.3 as 0
        }
    }
    auto value = toDecimal(text);
    if (!value) return {Outcome::Invalid, 0};
    double v = *value;
    if (v < ThresholdLowDb)
        v = ThresholdLowDb;
    else if (v > ThresholdHighDb)
        v = ThresholdHighDb;
    // A threshold equal to the bar's current position is Rejected, so nothing is stored again.
    if (static_cast<double>(position) == v * 2.0) return {};
    // Half-dB positions: 12.7 doubles to 25.4 and truncates to 25, and -90 gives -180.
    return {Outcome::Accepted, static_cast<int>(std::trunc(v * 2.0))};
}

// Time boxes show position + 1; knee boxes the position itself.
Entry readWhole(std::string_view text, int min, int max, int position, int shownOffset) {
    if (text.empty() || !IsNumericText(text)) return {};
    const auto typed = toInt(text);
    if (!typed) return {Outcome::Invalid, 0};
    long long n = *typed;
    // Clamps on the shown scale, then removes the offset. For example, in a time box with min 0,
    // typing 0 shows as 1 and becomes position 0.
    if (n <= min + shownOffset) n = min + shownOffset;
    if (n >= max + shownOffset) n = max + shownOffset;
    // Returning the unchanged position as Rejected keeps a retyped value from being stored again.
    if (n - shownOffset == position) return {};
    return {Outcome::Accepted, static_cast<int>(n - shownOffset)};
}

} // namespace

bool IsNumericText(std::string_view text) {
    return onlyOf(text, NumericChars);
}

std::string stripSuffix(std::string_view text, SuffixGroup group) {
    std::string working(text);
    const auto [first, count] = suffixRange(group);
    for (int i = first; i < first + count; ++i) {
        // Each suffix found anywhere cuts two characters off the end, even for a one-letter
        // suffix. A text of two or fewer characters becomes empty.
        if (working.find(UnitSuffixTable[i]) != std::string::npos)
            working.resize(working.size() <= 2 ? 0 : working.size() - 2);
    }
    return working;
}

std::optional<long long> toInt(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size()) return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i])) return std::nullopt;
        value = value * 10 + (text[i] - '0');
        // The bound is INT32_MAX + 1 so that "-2147483648" can still be read. Anything larger
        // fails early, before value could overflow.
        if (value > static_cast<long long>(std::numeric_limits<std::int32_t>::max()) + 1)
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return value;
}

std::optional<double> toDecimal(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t start = i;
    int digits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i)
        ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        int decimals = 0;
        for (; i < text.size() && isDigit(text[i]); ++i)
            ++decimals;
        if (decimals == 0) return std::nullopt;
        digits += decimals;
    }
    // A lone sign, a point without digits, or trailing characters such as blanks all fail here.
    if (digits == 0 || i != text.size()) return std::nullopt;
    // One correctly rounded conversion: "1.7" must be the very number of the ratio table's
    // 1.7, which summing digit by digit misses (it gave 1.7000000000000002, read as 2.0).
    // Out of range: a whole part above 0 overflowed, anything else underflowed.
    double value = 0.0;
    const char* first = text.data() + start;
    // Conversion starts after the sign, which is applied at the end.
    if (std::from_chars(first, text.data() + text.size(), value).ec ==
        std::errc::result_out_of_range) {
        // The whole part runs up to the point, or to the end when there is no point.
        const std::string_view whole = text.substr(start, text.find('.', start) - start);
        value = whole.find_first_not_of('0') != std::string_view::npos
                    ? std::numeric_limits<double>::infinity()
                    : 0.0;
    }
    return negative ? -value : value;
}

SuffixGroup suffixGroupOf(BoxRule rule) {
    // Time boxes strip the dynamics "ms" suffixes. Every other rule strips the dB suffixes.
    return rule == BoxRule::Time ? SuffixGroup::DynamicsMs : SuffixGroup::Decibel;
}

Entry readBox(BoxRule rule, std::string_view typed, int min, int max, int position) {
    // The ratio reader also gets the unstripped text, which it needs for the colon form.
    std::string text = stripSuffix(typed, suffixGroupOf(rule));
    switch (rule) {
    case BoxRule::Ratio:
        return readRatio(typed, std::move(text), max);
    case BoxRule::Threshold:
        return readThreshold(std::move(text), position);
    case BoxRule::Time:
        return readWhole(text, min, max, position, 1);
    case BoxRule::Knee:
        return readWhole(text, min, max, position, 0);
    }
    return {};
}

std::string boxText(BoxRule rule, int position) {
    switch (rule) {
    case BoxRule::Ratio:
        // Clamped so that any position maps to a table entry. Positions of 15 and up show "Limit".
        return RatioText[std::clamp(position, 0, LimiterIndex)];
    case BoxRule::Threshold:
        return thresholdText(position);
    case BoxRule::Time:
        return std::to_string(position + 1);
    case BoxRule::Knee:
        return std::to_string(position);
    }
    return {};
}

std::string loadedTimeText(int word) {
    char buffer[16];
    // Pads to at least three characters: word 4 shows as "  5".
    std::snprintf(buffer, sizeof buffer, "%3d", word + 1);
    return buffer;
}

std::string thresholdText(int position) {
    // Half-dB steps written exactly, whatever the locale's decimal point.
    const long long magnitude = position < 0 ? -static_cast<long long>(position) : position;
    // Example: -181 has magnitude 181, which gives "-90.5dB". Position 0 gives "+0.0dB".
    return std::string(position < 0 ? "-" : "+") + std::to_string(magnitude / 2) +
           (magnitude % 2 ? ".5" : ".0") + "dB";
}

} // namespace DynamicsEntry
