#pragma once
// The band column of the EQ windows without a window: how the frequency, gain and Q boxes
// read a typed text, the texts they show, one spin step on a code grid, the Q rule of the
// band commit, the keys that nudge the selected band, and the frames of an EQ reset.
//
// Typed values are read as the longest leading decimal number of the text in the C locale
// ("1,5" reads 1), then clamped as doubles before any integer conversion, so no text can
// reach a logarithm with 0 or overflow an int.
#include "device/Records.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LUnitControl;

namespace EqEntry {

constexpr double ShelfQLimit = 3.0; // the highest Q of a shelf or cut band
constexpr int ShelfQLimitCode = 35;
constexpr double ShelfStartQ = 0.71; // the Q a band gets when it becomes a shelf or cut
constexpr int ShelfStartQCode = 10;

// ---- typed values ----
// The frequency code (0..300) of a typed frequency box text; empty when the text is
// refused. "Hz" in any case and "k"/"K" are stripped by dropping the text's last characters.
std::optional<int> readFrequency(std::string_view typed);
// The gain in dB (-12..12, one decimal, cut without rounding) of a typed gain box text;
// empty when refused.
std::optional<double> readGain(std::string_view typed);
// The Q code (0..100) of a typed Q box text; empty when refused.
std::optional<int> readQ(std::string_view typed);

// ---- texts ----
// The band column's frequency text after a band selection: "%4.2fK" of kHz from 1000 Hz up,
// else "%4.1f".
std::string shownFrequencyText(double hz);
// After a typed, stepped or dragged value, and in the crossover boxes: "%1.2fK" / "%1.1f".
std::string frequencyText(double hz);
// "+0.0", "+12.0", "-3.5"; a negative zero shows as "+0.0".
std::string gainText(double dB);
// "%1.2f" of the Q of a code; codes outside 0..100 are clamped.
std::string qText(int code);

// ---- spins ----
enum class Step { None, Up, Down };
// One step on a grid 0..top: up below the top, down above 0, otherwise the code stays.
int stepCode(int code, Step step, int top);

// Which spin a key pressed in the nudge box moves, and by how much; Spin::None for any other
// key. Keys are Qt key codes; the numeric pad's plus and minus are the same keys in Qt.
enum class Spin { None, Frequency, Gain, Q };
struct Nudge {
    Spin spin = Spin::None;
    int delta = 0;
};
Nudge nudgeOf(int qtKey);

// ---- the commit's Q rule ----
// The Q code a band gets when its type t is committed over the stored type s with Q value q
// (factoryCode: the band's factory Q code); empty when the Q stays. A shelf or cut (1..4)
// that changes type starts at Q 0.71 and never keeps a Q above 3.0; a band that becomes
// Peak or an allpass returns to its factory Q.
std::optional<int> qRule(int t, int s, double q, int factoryCode);

// ---- codes from the model or a file ----
// The band as a window may show it: gain above 240 becomes 240, frequency above 300 becomes
// 300, Q above 100 becomes 100, a type above 6 becomes Peak.
PeqBandRecord shownBand(const PeqBandRecord& stored);

// ---- the reset ----
struct ResetFrame {
    int band;
    PeqBandRecord record; // the band's factory record
};
// The bands an EQ reset sends, last band first, each with its factory record.
std::vector<ResetFrame> resetPlan(const LUnitControl& model, int channel, int bands);

} // namespace EqEntry
