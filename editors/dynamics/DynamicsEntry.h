#pragma once
// The value boxes of the compressor and gate windows, without a window: which typed texts
// are taken, how they become a track-bar position, and how a position is written back.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace DynamicsEntry {

constexpr int RatioCount = 16;
constexpr int LimiterIndex = 15; // the ratio index of the limiter

// Ratio of each ratio index, ": 1"; the limiter's 20.1 serves only the ratio box's search.
constexpr std::array<double, RatioCount> RatioTable{1.0, 1.1, 1.3, 1.5, 1.7, 2.0,  2.5,  3.0,
                                                    3.5, 4.0, 5.0, 6.0, 8.0, 10.0, 20.0, 20.1};
// What the ratio box shows for each ratio index.
constexpr std::array<const char*, RatioCount> RatioText{"1.0", "1.1",  "1.3",  "1.5",  "1.7", "2.0",
                                                        "2.5", "3.0",  "3.5",  "4.0",  "5.0", "6.0",
                                                        "8.0", "10.0", "20.0", "Limit"};

// Unit suffixes a box strips, in groups: 0..3 dB, 4..7 ms (dynamics), 8..11 ms (delay),
// 12..13 m, 14..17 ft.
constexpr std::array<const char*, 18> UnitSuffixTable{"dB", "DB", "db", "Db", "ms", "Ms",
                                                      "mS", "MS", "ms", "Ms", "mS", "MS",
                                                      "m",  "M",  "ft", "Ft", "fT", "FT"};

enum class SuffixGroup { Decibel, DynamicsMs, DelayMs, Metre, Foot };

// True when every character is a digit or '.'; the empty text is numeric.
bool IsNumericText(std::string_view text);

// Drops the last two characters once for each suffix of the group found anywhere in the
// text, each later suffix sought in the shortened text.
std::string stripSuffix(std::string_view text, SuffixGroup group);

// Whole-text conversions as the boxes use them: an optional sign, digits, for decimals an
// optional '.' with digits after it; no blanks. Integers must fit 32 bits.
std::optional<long long> toInt(std::string_view text);
std::optional<double> toDecimal(std::string_view text);

// How a box reads its text.
enum class BoxRule { Ratio, Threshold, Time, Knee };

enum class Outcome {
    Accepted, // set the bar to `position`, then show the bar's position
    Rejected, // show the bar's position again, caret at the end; nothing is stored
    Invalid,  // passed the character tests but is no number: the box keeps the typed text
};

struct Entry {
    Outcome outcome = Outcome::Rejected;
    int position = 0; // the requested bar position when accepted (the bar clamps it)
};

// Reads a typed box text (suffix not yet stripped) for a bar of range min..max standing at
// position.
Entry readBox(BoxRule rule, std::string_view typed, int min, int max, int position);

// The suffix group a rule strips.
SuffixGroup suffixGroupOf(BoxRule rule);

// The text a box shows for its bar position after a spin press or a typed value.
std::string boxText(BoxRule rule, int position);
// The text a time box shows after a load: the stored word + 1, three characters wide.
std::string loadedTimeText(int word);
// The threshold text, "%+1.1fdB" of position x 0.5: "+12.5dB", "+0.0dB", "-90.0dB".
std::string thresholdText(int position);

} // namespace DynamicsEntry
