/*
 * Keeps the rows of an EQ band table and turns each band's frequency, Q and gain into grid
 * positions and display texts. BandTableRules presets, built one on another, choose the row count,
 * rounding, text styles and which setters fire a change. Each setter checks the band, stores
 * positions and texts, reports the row through shown (onRowShown, −1 for every row) and then calls
 * Change, which recolours bypass cells and calls onChange. The getters turn positions back into
 * values, and channelNumber_ bounds the rows in use.
 */
#include "display/BandTable.h"

#include "display/BandConversions.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Gain positions are clamped to this many dB times gainSteps, so with gainSteps 2 the range is ±24
// half-dB positions.
constexpr double MaxGainDb = 12.0;

// n must not exceed the size of EqTypeNames.
std::vector<std::string> firstTypeNames(std::size_t n) {
    return std::vector<std::string>(EqTypeNames.begin(), EqTypeNames.begin() + n);
}

std::vector<ColorBgr> bandColorList() {
    return std::vector<ColorBgr>(BandColors.begin(), BandColors.end());
}

// The digit after the decimal point of a number text, or −1.
int firstDecimal(const std::string& s) {
    const auto point = s.find('.');
    if (point == std::string::npos || point + 1 >= s.size()) return -1;
    const char c = s[point + 1];
    return (c >= '0' && c <= '9') ? c - '0' : -1;
}

// The part of a number text before its decimal point, as an integer.
int integerPart(const std::string& s) {
    // Truncates toward zero: "-7.9" gives −7 and "-0.6" gives 0.
    if (s.find_first_of("eE") != std::string::npos)
        return 0; // only |x| below 1e-4 prints in exponent form
    const std::string whole = s.substr(0, s.find('.'));
    int value = 0;
    const char* begin = whole.data();
    const char* end = whole.data() + whole.size();
    if (begin != end && *begin == '-') ++begin;
    std::from_chars(begin, end, value);
    return whole.starts_with('-') ? -value : value;
}

// The shortest text that reads back as the same float, so 1.2f prints "1.2" and not the digits of
// its widened double value.
std::string shortestFloat(float v) {
    if (v == 0.0f) return "0";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

} // namespace

// Seven type names, the eighth name as the bypass caption and every band colour; all other rules
// keep their member defaults.
BandTableRules BandTableRules::allpass() {
    BandTableRules r;
    r.typeNames = firstTypeNames(7);
    r.bypassCaption = EqTypeNames[7];
    r.rowColors = bandColorList();
    return r;
}

BandTableRules BandTableRules::gain() {
    BandTableRules r = allpass();
    r.typeNames = firstTypeNames(5);
    r.freqRounding = FreqRounding::ThreeSignificant;
    r.gainText = NumberText::Shortest;
    r.qText = QText::ThreeSignificant;
    r.typedGain = TypedGain::ShortestTenths;
    return r;
}

// The colours are the first 13 band colours plus silver and black, one for each of the 15 rows.
BandTableRules BandTableRules::hpLp() {
    BandTableRules r = gain();
    r.rows = 15;
    r.gainSteps = 2;
    r.eqParamGain = EqParamGain::HalfDbTruncated;
    r.typedGain = TypedGain::HalfDb;
    r.singlePrecision = true;
    r.channelNumberFiresChange = false;
    r.rowColors.assign(BandColors.begin(), BandColors.begin() + 13);
    r.rowColors.push_back(0xC0C0C0); // silver
    r.rowColors.push_back(0x000000); // black
    return r;
}

BandTableRules BandTableRules::type8() {
    BandTableRules r = allpass();
    r.typeNames = {" Peak       ", " Low Shelf  ", " High Shelf ", " HPF -6dB   ", " HPF -12dB  ",
                   " LPF -6dB   ", " LPF -12dB  ", " Allpass 1  ", " Allpass 2  "};
    return r;
}

// Built from scratch rather than from allpass; its ten colours cover 15 rows by wrapping, so row
// 10 takes colour 0.
BandTableRules BandTableRules::simple() {
    BandTableRules r;
    r.rows = 15;
    r.gainSteps = 2;
    r.freqRounding = FreqRounding::Shortest;
    r.gainText = NumberText::Shortest;
    r.qText = QText::ThreeSignificant;
    r.typedGain = TypedGain::HalfDb;
    r.singlePrecision = true;
    r.setQFiresChange = false;
    r.channelNumberFiresChange = false;
    r.recolourBypass = false;
    r.bypassCheckBox = true;
    r.hasHighlight = false;
    r.typedAllowsComma = false;
    r.typedQLimits = false;
    r.simpleLayout = true;
    r.typeNames = {"Peak", "Low Shelf", "High Shelf"};
    r.bypassCaption = "ByPass";
    r.rowColors.assign(BandColors.begin(), BandColors.begin() + 10);
    return r;
}

BandTable::BandTable(BandTableRules rules) : rules_(std::move(rules)) {
    // At least one row; all rows are in use until SetChannelNumber says otherwise.
    rules_.rows = std::max(rules_.rows, 1);
    rows_.resize(static_cast<std::size_t>(rules_.rows));
    channelNumber_ = rules_.rows;
    // The simple layout starts every row at Q position 20 and 1.00KHz, then returns before the
    // fuller layout's captions and texts.
    if (rules_.simpleLayout) {
        width_ = laidOutWidth_ = 490;
        height_ = laidOutHeight_ = 220;
        captions_ = {"EQ", "Frequency", "Q", "Gain", "Type"};
        for (auto& r : rows_) {
            r.qPosition = 20;
            r.frequencyText = "1.00KHz";
            r.qText = qTextOf(r.qPosition);
            r.gainText = "0dB";
            r.bypassCaption = rules_.bypassCaption;
        }
        placeSimple(false);
        return;
    }
    captions_ = {"EQ", "Frequency", "Q", "Gain", "Type", "Bypass"};
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        BandRow& r = rows_[i];
        // The full layout's frequency text starts as the row number until a frequency is stored.
        r.frequencyText = std::to_string(i);
        r.qText = BandText::fixed(QTable[0], 2);
        r.gainText = BandText::fixed(lastGain_, 1) + "dB";
    }
    placeControls(true);
}

ColorBgr BandTable::rowNumberColor(int r) const {
    if (rules_.rowColors.empty()) return 0;
    // Wraps over the colour list, so any row number gets a colour; an empty list gives 0.
    return rules_.rowColors[static_cast<std::size_t>(r) % rules_.rowColors.size()];
}

double BandTable::arg(double v) const {
    // With single precision every value is first rounded to float, so 0.1 becomes
    // 0.10000000149011612 before any conversion.
    return rules_.singlePrecision ? static_cast<double>(static_cast<float>(v)) : v;
}

// ---- band values -------------------------------------------------------------------

double BandTable::GetFreqValue(int band) const {
    if (!valid(band)) return 0.0;
    // Positions are counted from FreqCodeOneKHz, so the code is the position plus that offset.
    return hzOfFreqCode(row(band).frequencyPosition + FreqCodeOneKHz);
}

double BandTable::GetGainValue(int band) const {
    if (!valid(band)) return 0.0;
    // gainSteps 2 means half-dB positions, otherwise tenths: position −3 is −1.5 dB or −0.3 dB.
    return row(band).gainPosition * (rules_.gainSteps == 2 ? 0.5 : 0.1);
}

double BandTable::GetQValue(int band) const {
    if (!valid(band)) return 0.0;
    return qValueOfCode(row(band).qPosition);
}

int BandTable::GetTypeValue(int band) const {
    if (!valid(band)) return -1;
    // Reading the selection creates the window first, which selects item 1 in the
    // rows in use.
    if (!created_) return band < channelNumber_ ? 1 : -1;
    return row(band).typeIndex;
}

bool BandTable::GetBypassValue(int band) const {
    return valid(band) && row(band).bypass;
}

void BandTable::storeFrequency(int band, double hz) {
    hz = arg(hz);
    if (!std::isfinite(hz) || hz <= 0.0) return; // no position for it: the stored one stays
    // A fractional position; its rounding to a whole position depends on rules_.freqRounding
    // below.
    double x = freqPositionOfHz(hz);
    // One position beyond each end is kept, so the rounding below can still move it; the clamp on
    // the integer part brings it back into range.
    x = std::clamp(x, FreqPositionMin - 1.0, FreqPositionMax + 1.0);
    std::string s;
    using R = BandTableRules::FreqRounding;
    switch (rules_.freqRounding) {
    case R::TwoDecimals:
        s = BandText::fixed(x, 2);
        // A first decimal above 5 moves one further from zero before the integer part is taken:
        // 3.62 becomes 4.62 and so 4, while 3.55 and 3.47 give 3, and −2.7 gives −3.
        if (firstDecimal(s) > 5) {
            const double v = BandText::leadingNumber(s);
            s = BandText::fixed(v < 0 ? v - 1.0 : v + 1.0, 2);
        }
        break;
    case R::ThreeSignificant:
        // 12.68 rounds to 12.7, prints "12.70", has first decimal 7, becomes 13.7 and so position
        // 13.
        s = BandText::fixed(BandText::roundThreeSignificant(x), 2);
        if (firstDecimal(s) > 5) {
            const double v = BandText::leadingNumber(s);
            s = BandText::shortest(v < 0 ? v - 1.0 : v + 1.0);
        }
        break;
    case R::Shortest:
        s = BandText::shortest(x);
        if (firstDecimal(s) > 5) {
            const double v = BandText::leadingNumber(s);
            s = BandText::shortest(v < 0 ? v - 1.0 : v + 1.0);
        }
        break;
    }
    BandRow& r = at(band);
    r.frequencyPosition = std::clamp(integerPart(s), FreqPositionMin, FreqPositionMax);
    // The stored frequency is the grid value of the chosen position, not the hz passed in, so the
    // text shows the grid frequency.
    lastFrequency_ = arg(hzOfFreqCode(r.frequencyPosition + FreqCodeOneKHz));
    r.frequencyText = BandText::frequency(lastFrequency_);
}

void BandTable::storeQ(int band, double qCode) {
    qCode = arg(qCode);
    if (!std::isfinite(qCode)) return;
    BandRow& r = at(band);
    // Truncated rather than rounded: 37.9 gives 37, and the result is clamped to 0..QCodeMax.
    r.qPosition = static_cast<int>(std::clamp(std::trunc(qCode), 0.0, double(QCodeMax)));
    r.qText = qTextOf(r.qPosition);
}

std::string BandTable::qTextOf(int qPosition) const {
    const double q = qValueOfCode(qPosition);
    if (rules_.qText == BandTableRules::QText::ThreeSignificant)
        return BandText::threeSignificant(q);
    return BandText::fixed(q, 2);
}

std::string BandTable::gainTextOf(double db) const {
    // The text is made from the value passed in, not from the stored position: with half-dB steps,
    // 1.27 dB is stored as position 2 (1.0 dB) but shown as "1.27dB".
    if (rules_.gainText == BandTableRules::NumberText::Fixed) return BandText::fixed(db, 1) + "dB";
    if (rules_.singlePrecision) return shortestFloat(static_cast<float>(db)) + "dB";
    return BandText::shortest(db) + "dB";
}

void BandTable::selectType(BandRow& r, int type) {
    // A type outside the row's item list leaves the current selection as it is.
    if (type >= 0 && type < static_cast<int>(r.typeItems.size())) r.typeIndex = type;
}

void BandTable::SetFreqValue(int band, double hz) {
    if (!valid(band)) return;
    // Change fires even when storeFrequency rejected hz and the old position stayed.
    storeFrequency(band, hz);
    shown(band);
    Change();
}

void BandTable::SetGainValue(int band, double db) {
    if (!valid(band)) return;
    db = arg(db);
    if (std::isfinite(db)) {
        BandRow& r = at(band);
        const double limit = MaxGainDb * rules_.gainSteps;
        r.gainPosition =
            static_cast<int>(std::clamp(std::trunc(db * rules_.gainSteps), -limit, limit));
        r.gainText = gainTextOf(db);
    }
    shown(band);
    Change();
}

void BandTable::SetQValue(int band, double qCode) {
    if (!valid(band)) return;
    storeQ(band, qCode);
    shown(band);
    // Rules such as simple() store the Q without firing a change.
    if (rules_.setQFiresChange) Change();
}

void BandTable::SetTypeValue(int band, int type) {
    if (!valid(band)) return;
    CreateWnd();
    selectType(at(band), type);
    shown(band);
    Change();
}

void BandTable::SetBypassValue(int band, bool bypass) {
    if (!valid(band)) return;
    at(band).bypass = bypass;
    shown(band);
    Change();
}

void BandTable::SetEqParamValue(int band, double hz, double qCode, double db, int type,
                                bool bypass) {
    if (!valid(band)) return;
    CreateWnd();
    // Frequency, gain, type, bypass and Q are all stored before a single shown and Change, so
    // onChange sees the whole band at once.
    storeFrequency(band, hz);
    BandRow& r = at(band);
    db = arg(db);
    if (std::isfinite(db)) {
        const double limit = MaxGainDb * rules_.gainSteps;
        if (rules_.eqParamGain == BandTableRules::EqParamGain::Hundredths) {
            // Hundredths, so that a product just short of a step (−119.99… for −1.2 dB)
            // still lands on it: one step further from zero for a hundredths digit of 6–9.
            const long v = static_cast<long>(std::trunc(std::clamp(db, -1e6, 1e6) * 100.0));
            const long a = std::labs(v);
            // Tenths with a rounding threshold: −1.25 dB gives v = −125, 12 steps (a digit of 5 is
            // not above 5), so position −12; −1.26 gives 13 steps.
            const long steps = a / 10 + (a % 10 > 5 ? 1 : 0);
            r.gainPosition =
                static_cast<int>(std::clamp<double>(v < 0 ? -steps : steps, -limit, limit));
        } else {
            // The same truncation toward zero as SetGainValue with two steps per dB.
            r.gainPosition = static_cast<int>(std::clamp(std::trunc(db * 2.0), -limit, limit));
        }
        r.gainText = gainTextOf(db);
    }
    selectType(r, type);
    r.bypass = bypass;
    storeQ(band, qCode);
    shown(band);
    Change();
}

// ---- current row -------------------------------------------------------------------

void BandTable::SetNowIndex(int band) {
    // Without highlighting nothing happens; −1 restores the current row's colour but keeps
    // nowIndex_.
    if (!rules_.hasHighlight || (band != -1 && !valid(band))) return;
    if (band == -1) {
        SetColor(nowIndex_, normalColor_);
        return;
    }
    if (band != nowIndex_) {
        SetColor(nowIndex_, normalColor_);
        nowIndex_ = band;
        SetColor(band, HighlightColor);
        return;
    }
    // The same row again: only if markRow has moved prevIndex_ away are the old previous row
    // restored and the current one highlighted once more.
    if (nowIndex_ == prevIndex_) return;
    SetColor(prevIndex_, normalColor_);
    prevIndex_ = nowIndex_;
    SetColor(nowIndex_, HighlightColor);
}

void BandTable::SetColor(int row, ColorBgr color) {
    // Only rows in use take a colour, except in the simple layout, where every row does.
    const int limit = rules_.simpleLayout ? rowCount() : channelNumber_;
    if (row < 0 || row >= limit) return;
    at(row).editColor = color;
    shown(row);
}

void BandTable::markRow(int row) {
    // Records the current row without repainting; prevIndex_ keeps the old one so a later
    // SetNowIndex of this row repaints both.
    if (rules_.hasHighlight) prevIndex_ = nowIndex_;
    nowIndex_ = row;
}

void BandTable::Change() {
    // Without a handler nothing runs at all, not even the bypass recolouring.
    if (!onChange) return;
    if (rules_.recolourBypass) {
        bool recoloured = false;
        for (int i = 0; i < channelNumber_; ++i) {
            BandRow& r = at(i);
            const ColorBgr c = r.bypass ? BypassOnColor : bypassBackColor_;
            recoloured = recoloured || r.bypassColor != c;
            r.bypassColor = c;
        }
        // One report for all rows, only if a bypass colour actually changed; rows beyond
        // channelNumber_ keep their colour.
        if (recoloured) shown(-1);
    }
    onChange();
}

void BandTable::ChangeLanguage() {
    CreateWnd();
    for (auto& r : rows_) {
        // The type is selected again after the items are replaced; an index the new list lacks
        // leaves it at −1.
        const int index = r.typeIndex;
        r.typeItems = typeNames_;
        r.typeIndex = -1;
        selectType(r, index);
        r.bypassCaption = bypassCaption_;
    }
    shown(-1);
}

void BandTable::shown(int row) {
    if (onRowShown) onRowShown(row);
}

// ---- properties --------------------------------------------------------------------

void BandTable::SetChannelNumber(int value) {
    // Compared before clamping, so a value beyond the row count still fires when the clamped count
    // equals the current one.
    if (value == channelNumber_) return;
    channelNumber_ = std::clamp(value, 1, rules_.rows);
    if (rules_.channelNumberFiresChange)
        Change();
    else
        RePaint();
}

void BandTable::SetUpdownVisable(bool value) {
    if (value == updownVisable_) return;
    updownVisable_ = value;
    RePaint();
}

void BandTable::SetTitleVisable(bool value) {
    if (value == titleVisable_) return;
    titleVisable_ = value;
    shown(-1);
    RePaint();
}

void BandTable::SetTopBottomSpace(int value) {
    // Stored without a repaint; it takes effect when the table is next laid out.
    topBottomSpace_ = value;
}

void BandTable::SetLabelColor(ColorBgr value) {
    if (value == labelColor_) return;
    labelColor_ = value;
    shown(-1);
    RePaint();
}

void BandTable::SetEditBackColor(ColorBgr value) {
    if (value == editBackColor_) return;
    editBackColor_ = value;
    // Only rows in use take the new colour; the others keep the previous one.
    for (int i = 0; i < channelNumber_; ++i)
        at(i).editBackColor = value;
    shown(-1);
    RePaint();
}

void BandTable::SetBypassBackColor(ColorBgr value) {
    if (value == bypassBackColor_) return;
    bypassBackColor_ = value;
    for (int i = 0; i < channelNumber_; ++i)
        at(i).bypassColor = value;
    shown(-1);
    RePaint();
}
