#pragma once
#include "display/CodeGrid.h"

// Converters between the EQ editors' physical values and the processor's codes, as the
// main window offers them to the windows (its QToCode, GainToCode, FreqToCode, CodeToFreq
// and CodeToGain services, used by the EQ editors' commits).
// They do not clamp to the code ranges (the callers do), and they round as the processor's
// own editor does: a frequency's fraction of exactly 0.5 stays down and Q rounds on the
// first decimal of its 15-digit text, so a value typed into a window lands on the code the
// processor expects. The band-table conversions (BandConversions.h) round differently
// because they serve the response display and clamp at the point of use.
// No input, however odd (zero, negative, NaN, infinity), reaches a logarithm of a
// non-positive number or an integer conversion of a non-finite or out-of-range value: such
// inputs give the nearest sound code, as documented per function.
namespace Converters {

using ::FreqStep;                               // ratio between neighbouring frequency codes
constexpr double QStep = 1.0596;                // ratio between neighbouring Q codes
using ::GainCodeZero;                           // gain code of 0 dB; one code is 0.1 dB
constexpr int MaxFreqCode = FreqCodeMax;        // 20.16 kHz
constexpr int MaxQCode = QCodeMax;              // Q 128
constexpr double QOfMaxCode = QTable[QCodeMax]; // Q of code 100
// Results of out-of-range finite inputs are held within +-CodeLimit so they stay ints.
constexpr int CodeLimit = 1000000;

// trunc(dB * 10) + 120. NaN gives 120 (0 dB); huge or infinite values saturate at
// +-CodeLimit + 120.
int GainToCode(double dB);
// (code - 120) * 0.1 dB.
double CodeToGain(int code);

// Nearest frequency code of hz, a fraction of exactly 0.5 rounding down. A frequency of 0,
// a negative one or NaN gives 0 (the lowest code), +infinity gives 300.
int FreqToCode(double hz);
// 1000 * FreqStep^(code - 170) Hz.
double CodeToFreq(int code);

// Q code of q: code 100 at Q 128, code 0 at Q 0.4, codes above 100 for larger Q and below
// 0 for smaller Q. q of 0, negative or NaN gives 0; +infinity gives 100.
int QToCode(double q);

// trunc(c), one more when the fraction c - trunc(c) exceeds 0.5 (exactly 0.5 stays).
// c must be finite and within the int range.
int truncRoundHalfDown(double c);

// True when the plain decimal text of v with 15 significant digits has a digit 5 to 9
// right after its decimal point. Independent of the C and C++ locales.
bool firstDecimalFiveOrMore(double v);

} // namespace Converters
