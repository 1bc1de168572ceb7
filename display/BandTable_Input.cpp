// BandTable: the table's own input (typed values, list, bypass and spinner clicks).
// The editors never route input here; the rules are those of the component itself.
#include "display/BandTable.h"

#include "display/BandConversions.h"

#include <algorithm>
#include <cmath>

namespace {

bool contains(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
}

// Removes up to n trailing characters. When n exceeds the length, min keeps the erase position at
// 0, so the string just becomes empty.
void cutLast(std::string& s, std::size_t n) {
    s.erase(s.size() - std::min(n, s.size()));
}

// Digits always pass, and any other character must appear in allowed. An empty string passes too,
// which is why plainNumber tests for empty first.
bool onlyChars(const std::string& s, const std::string& allowed) {
    return std::all_of(s.begin(), s.end(), [&](char c) {
        return (c >= '0' && c <= '9') || allowed.find(c) != std::string::npos;
    });
}

// A plain positive number: not empty, not ".", digits and points (and commas where
// allowed), at most one point, not "0".
bool plainNumber(const std::string& t, bool allowComma) {
    // Only points are counted, so allowed commas may repeat. Example: "1.5" passes, "1.2.3" and
    // "0" fail, and "00" passes here, to be rejected by the callers' number > 0 test.
    return !t.empty() && t != "." && t != "0" && onlyChars(t, allowComma ? ".," : ".") &&
           std::count(t.begin(), t.end(), '.') <= 1;
}

} // namespace

// Positions count tenths of a decibel in the two tenths modes and half decibels in HalfDb, which
// breaks out to the last return. Example: position 25 gives "2.5dB" in FixedTenths and "12.5dB" in
// HalfDb.
std::string BandTable::storedGainText(int gainPosition) const {
    using G = BandTableRules::TypedGain;
    switch (rules_.typedGain) {
    case G::FixedTenths:
        return BandText::fixed(gainPosition / 10.0, 1) + "dB";
    case G::ShortestTenths:
        return BandText::shortest(gainPosition / 10.0) + "dB";
    case G::HalfDb:
        break;
    }
    return BandText::shortest(gainPosition * 0.5) + "dB";
}

// Returns whether the text was accepted. The row is marked, shown and Change fires either way. A
// rejected entry rebuilds the text from the unchanged position, so the previous frequency
// reappears.
bool BandTable::frequencyTyped(int row, const std::string& text) {
    if (!valid(row)) return false;
    std::string t = text;
    for (const char* unit : {"HZ", "Hz", "hZ", "hz"})
        if (contains(t, unit)) cutLast(t, 2);
    // Any "k" or "K" selects kHz and costs one more trailing character. Example: "2.5kHz" loses
    // "Hz", then "k", leaving "2.5" for FreqToIndex(2.5, true).
    const bool kHz = contains(t, "k") || contains(t, "K");
    if (kHz) cutLast(t, 1);
    BandRow& r = at(row);
    const double number = BandText::leadingNumber(t);
    // A value of 0 ("0.0", "00") has no frequency code either.
    const bool ok = plainNumber(t, rules_.typedAllowsComma) && number > 0.0;
    if (ok) {
        const int code = FreqToIndex(number, kHz);
        // The code is stored relative to FreqCodeOneKHz, and every text rebuild adds it back.
        r.frequencyPosition = code - FreqCodeOneKHz;
        r.frequencyText = BandText::frequency(IndexToFreq(code));
    } else {
        r.frequencyText = BandText::frequency(IndexToFreq(r.frequencyPosition + FreqCodeOneKHz));
    }
    markRow(row);
    shown(row);
    Change();
    return ok;
}

bool BandTable::qTyped(int row, const std::string& text, bool focusLost) {
    if (!valid(row)) return false;
    std::string t = text;
    bool ok = plainNumber(t, rules_.typedAllowsComma);
    // The limits apply only when focus is lost and the rules enable them. Example: "0.1" becomes
    // "0.4" then, and "300" becomes "128". Otherwise only the index clamp below bounds the value.
    if (ok && focusLost && rules_.typedQLimits) {
        const double v = BandText::leadingNumber(t);
        if (v > 128.0)
            t = "128";
        else if (v <= 0.4)
            t = "0.4";
    }
    const double number = BandText::leadingNumber(t);
    ok = ok && number > 0.0;
    BandRow& r = at(row);
    if (ok) r.qPosition = std::clamp(QValueToIndex(number), 0, QCodeMax);
    // The text always comes from the position, so rejected input restores the previous Q text.
    r.qText = qTextOf(r.qPosition);
    markRow(row);
    shown(row);
    Change();
    return ok;
}

bool BandTable::gainTyped(int row, const std::string& text) {
    if (!valid(row)) return false;
    std::string t = text;
    if (contains(t, "DB") || contains(t, "Db") || contains(t, "dB") || contains(t, "db"))
        cutLast(t, 2);
    const auto dot = t.find('.');
    // The test needs a digit after any point, so "3." is rejected.
    bool ok = !t.empty() && t != "-" && t != "." &&
              onlyChars(t, rules_.typedAllowsComma ? ".,-" : ".-") &&
              std::count(t.begin(), t.end(), '.') <= 1 &&
              std::count(t.begin(), t.end(), '-') <= 1 &&
              (dot == std::string::npos || dot + 1 < t.size());
    BandRow& r = at(row);
    if (ok) {
        // Keeps one decimal: "3.47" becomes "3.4".
        if (dot != std::string::npos) t.erase(dot + 2);
        const double v = BandText::leadingNumber(t);
        if (v < -MaxGainDbTyped)
            t = "-12";
        else if (v > MaxGainDbTyped)
            t = "12";
        using G = BandTableRules::TypedGain;
        if (rules_.typedGain == G::HalfDb) {
            // Whole decibels unless the first decimal is 5 or more.
            const auto point = t.find('.');
            // Example: "3.4" is cut to "3" and gives position 6. "3.7" gives 7.4, truncated to 7,
            // which is 3.5 dB. "-3.7" truncates toward zero to -7.
            if (point != std::string::npos && t[point + 1] < '5') t.erase(point);
            const double number = BandText::leadingNumber(t);
            r.gainPosition = static_cast<int>(std::trunc(static_cast<float>(number * 2.0)));
        } else {
            const double number = BandText::leadingNumber(t);
            // Example: "3.4" gives position 34.
            r.gainPosition = static_cast<int>(std::trunc(static_cast<float>(number * 10.0)));
        }
    }
    // The text shows the stored value, so "3.7" typed in HalfDb reads "3.5dB".
    r.gainText = storedGainText(r.gainPosition);
    markRow(row);
    shown(row);
    Change();
    return ok;
}

void BandTable::typeSelected(int row, int index) {
    if (!valid(row)) return;
    // Fills the lists before the selection on the first call and does nothing afterwards.
    CreateWnd();
    selectType(at(row), index);
    markRow(row);
    shown(row);
    Change();
}

void BandTable::bypassClicked(int row) {
    if (!valid(row)) return;
    markRow(row);
    BandRow& r = at(row);
    r.bypass = !r.bypass;
    // The colour is updated only when the rules choose the button style over a check box.
    if (!rules_.bypassCheckBox) r.bypassColor = r.bypass ? BypassOnColor : bypassBackColor_;
    shown(row);
    Change();
}

void BandTable::editMouseDown(int row) {
    // Only marks the row; no change is reported.
    if (valid(row)) markRow(row);
}

void BandTable::spinnerClicked(int row, Spinner which, int position) {
    if (!valid(row)) return;
    BandRow& r = at(row);
    switch (which) {
    case Spinner::Frequency:
        r.frequencyPosition = std::clamp(position, FreqPositionMin, FreqPositionMax);
        r.frequencyText = BandText::frequency(IndexToFreq(r.frequencyPosition + FreqCodeOneKHz));
        break;
    case Spinner::Q:
        r.qPosition = std::clamp(position, 0, QCodeMax);
        r.qText = qTextOf(r.qPosition);
        break;
    case Spinner::Gain:
        // Whatever typedGain says, the spinner's text always uses the half-decibel formula.
        r.gainPosition = std::clamp(position, -12 * rules_.gainSteps, 12 * rules_.gainSteps);
        r.gainText = BandText::shortest(r.gainPosition * 0.5) + "dB";
        break;
    }
    markRow(row);
    shown(row);
    Change();
}
