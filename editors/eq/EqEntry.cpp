/*
 * Reads and formats the values of the EQ band column's boxes and holds the small rules around
 * them. The readers take mostly the same path: strip unit suffixes, refuse text with characters
 * outside a set or with repeated points, take the longest leading number with leadingNumber, then
 * clamp and convert to a code. The texts are formatted with BandText::fixed. The step, nudge, Q
 * rule and shownBand functions are plain mappings that keep no state, and only resetPlan reads the
 * model.
 */
#include "editors/eq/EqEntry.h"

#include "device/LUnitControl.h"
#include "display/BandConversions.h"
#include "display/Converters.h"
#include "display/ResponseConstants.h"

#include <Qt>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>

namespace EqEntry {

namespace {

// Characters a frequency or Q text may hold; ',' passes this check but ends the number that
// leadingNumber reads.
constexpr std::string_view UnsignedChars = "0123456789.,";
constexpr std::string_view SignedChars = "0123456789.,-+";
constexpr const char* FrequencySuffixes[] = {"HZ", "Hz", "hZ", "hz"};
constexpr const char* KiloSuffixes[] = {"k", "K"};
constexpr const char* GainSuffixes[] = {"DB", "Db", "dB", "db"};
constexpr double MaxGainDb = 12.0;

bool onlyOf(std::string_view text, std::string_view allowed) {
    return std::all_of(text.begin(), text.end(),
                       [&](char c) { return allowed.find(c) != std::string_view::npos; });
}

long countOf(std::string_view text, char c) {
    return static_cast<long>(std::count(text.begin(), text.end(), c));
}

// For each suffix found anywhere in the text, the text loses its last `drop` characters.
bool stripSuffixes(std::string& text, std::span<const char* const> suffixes, std::size_t drop) {
    bool found = false;
    for (const char* s : suffixes) {
        if (text.find(s) == std::string::npos) continue;
        found = true;
        // Example: "1.5kHz" matches "Hz" and becomes "1.5k", then readFrequency's kilo pass drops
        // the "k".
        text.erase(text.size() > drop ? text.size() - drop : 0);
    }
    return found;
}

// The longest leading decimal number (an optional sign when `sign`, digits, at most one '.'
// with digits), read in the C locale; 0 when the text starts with no number.
double leadingNumber(std::string_view text, bool sign) {
    std::size_t i = 0;
    std::string number;
    if (sign && i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
    bool point = false;
    bool digits = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            number += c;
        } else if (c == '.' && !point) {
            point = true;
            number += c;
        } else {
            break;
        }
    }
    // A lone sign or point, or text that starts with another character, reads 0 here;
    // readFrequency and readQ then refuse it.
    if (!digits) return 0.0;
    // from_chars reads '.' whatever the locale; it takes no '+'.
    const char* first = number.data() + (number.front() == '+' ? 1 : 0);
    double v = 0.0;
    const auto r = std::from_chars(first, number.data() + number.size(), v);
    // An overflowing digit string saturates to ±1e300, so the callers' clamps still apply.
    if (r.ec == std::errc::result_out_of_range) return number.front() == '-' ? -1e300 : 1e300;
    return v;
}

// The refusals shared by the frequency and Q boxes.
bool unsignedTextPasses(std::string_view text) {
    // "0" is refused here, but "00" or "0.0" pass and are refused later by the v > 0 check.
    if (text.empty() || text == "." || text == "0") return false;
    return onlyOf(text, UnsignedChars) && countOf(text, '.') <= 1;
}

} // namespace

std::optional<int> readFrequency(std::string_view typed) {
    std::string text(typed);
    stripSuffixes(text, FrequencySuffixes, 2);
    // Runs after the Hz pass, so "2kHz" first becomes "2k" and then "2", which is read as 2000.
    const bool kHz = stripSuffixes(text, KiloSuffixes, 1);
    if (!unsignedTextPasses(text)) return std::nullopt;
    double v = leadingNumber(text, false);
    if (kHz) v *= 1000.0;
    // Zero is refused here, before it can reach FreqToCode.
    if (!(v > 0.0)) return std::nullopt;
    return std::clamp(Converters::FreqToCode(v), 0, FreqCodeMax);
}

std::optional<double> readGain(std::string_view typed) {
    std::string text(typed);
    stripSuffixes(text, GainSuffixes, 2);
    if (text.empty() || text == "-" || text == ".") return std::nullopt;
    if (!onlyOf(text, SignedChars)) return std::nullopt;
    if (countOf(text, '.') > 1 || countOf(text, '-') > 1) return std::nullopt;
    if (const auto point = text.find('.'); point != std::string::npos) {
        if (point + 1 >= text.size()) return std::nullopt;
        // Example: "-3.47" keeps one digit after the point and becomes "-3.4", which reads -3.4.
        text.erase(point + 2); // one decimal, the rest dropped without rounding
    }
    const double v = leadingNumber(text, true);
    // Out-of-range values clamp to ±12 dB instead of being refused, so "20" gives 12.
    if (v < -MaxGainDb) return -MaxGainDb;
    if (v > MaxGainDb) return MaxGainDb;
    return v + 0.0; // no negative zero
}

std::optional<int> readQ(std::string_view typed) {
    if (!unsignedTextPasses(typed)) return std::nullopt;
    const double v = leadingNumber(typed, false);
    if (!(v > 0.0)) return std::nullopt;
    return std::clamp(Converters::QToCode(v), 0, QCodeMax);
}

std::string shownFrequencyText(double hz) {
    // Example: 1500 Hz gives "1.50K" and 250 Hz gives "250.0"; the switch to kHz is at exactly
    // 1000.
    return hz >= 1000.0 ? BandText::fixed(hz * 0.001, 2, 4) + "K" : BandText::fixed(hz, 1, 4);
}

std::string frequencyText(double hz) {
    return hz >= 1000.0 ? BandText::fixed(hz * 0.001, 2) + "K" : BandText::fixed(hz, 1);
}

std::string gainText(double dB) {
    // Adding 0.0 turns -0.0 into +0.0, so the value is formatted without a minus sign.
    dB += 0.0;
    return dB >= 0.0 ? "+" + BandText::fixed(dB, 1) : BandText::fixed(dB, 1);
}

std::string qText(int code) {
    return BandText::fixed(qValueOfCode(code), 2);
}

int stepCode(int code, Step step, int top) {
    if (step == Step::Up && code < top) return code + 1;
    if (step == Step::Down && code > 0) return code - 1;
    return code;
}

Nudge nudgeOf(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Left:
        return {Spin::Frequency, -1};
    case Qt::Key_Right:
        return {Spin::Frequency, +1};
    case Qt::Key_Plus:  // numeric pad, or the main keyboard's key with Shift
    case Qt::Key_Equal: // the main keyboard's plus key without Shift
        return {Spin::Q, +1};
    case Qt::Key_Minus:
    case Qt::Key_Underscore: // the main keyboard's minus key with Shift
        return {Spin::Q, -1};
    case Qt::Key_Up:
        return {Spin::Gain, +1};
    case Qt::Key_Down:
        return {Spin::Gain, -1};
    default:
        return {};
    }
}

std::optional<int> qRule(int t, int s, double q, int factoryCode) {
    const bool limited = t >= 1 && t <= 4;
    if (limited) {
        // Example: t 2 over s 0 with q 1.0 returns ShelfStartQCode, and with q already 0.71 the Q
        // stays; an unchanged type 2 with q 4.0 returns ShelfQLimitCode.
        if (s != t) return q != ShelfStartQ ? std::optional<int>(ShelfStartQCode) : std::nullopt;
        return q > ShelfQLimit ? std::optional<int>(ShelfQLimitCode) : std::nullopt;
    }
    if (s == t) return std::nullopt;
    const int factory = std::clamp(factoryCode, 0, QCodeMax);
    // The factory code is clamped before it indexes QTable; if q already equals that table entry,
    // the Q stays.
    return q != QTable[static_cast<std::size_t>(factory)] ? std::optional<int>(factory)
                                                          : std::nullopt;
}

PeqBandRecord shownBand(const PeqBandRecord& stored) {
    PeqBandRecord r = stored;
    r.gain = static_cast<std::uint16_t>(std::min<int>(r.gain, GainCodeMax));
    r.freq = static_cast<std::uint16_t>(std::min<int>(r.freq, FreqCodeMax));
    r.q = static_cast<std::uint8_t>(std::min<int>(r.q, QCodeMax));
    if (r.type > EqTypeMax) r.type = 0;
    return r;
}

std::vector<ResetFrame> resetPlan(const LUnitControl& model, int channel, int bands) {
    std::vector<ResetFrame> plan;
    // Counts down from the last band; a band count of 0 or less gives an empty plan.
    for (int b = bands - 1; b >= 0; --b)
        plan.push_back({b, model.GetDefaultPeqBand(channel, b)});
    return plan;
}

} // namespace EqEntry
