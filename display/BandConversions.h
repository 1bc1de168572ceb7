#pragma once

// Conversions between the band table's code grids and physical values, and the
// number texts the band tables show, used by the EQ windows' band tables and the response
// display. Texts always use "." as the decimal point, whatever the locale.
//
// Used by the band tables' typed entry (BandTable_Input.cpp). Unlike the main window's
// Converters (Converters.h, the services the EQ windows' commits call) these clamp every
// result to its code range, and the Q rule takes the ratio 1.0594 with its own 15-digit
// text, as the band table always did; the two therefore may differ by one code near a
// rounding edge. Both work on the grids of CodeGrid.h.
//
// Codes from the processor or a file, and typed values, never index past a table or
// reach a logarithm or an integer conversion unchecked: out-of-range values are
// clamped here, where they are used.

#include "display/CodeGrid.h"

#include <string>
#include <string_view>

// Frequency code 0..300 of a value in Hz (or kHz): the nearest code, a fraction
// above 0.5 rounding up. A value that is 0, negative or not finite gives code 0.
int FreqToIndex(double value, bool kHz);
// Hz of a frequency code: 1000 × FreqStep^(code − 170); codes clamped to 0..300.
double IndexToFreq(int code);
// Q code 0..100 of a Q value (see the rule in the source); clamped to 0..100.
int QValueToIndex(double q);
// Q value of an index: 128 / 1.0594^(100 − index), index taken as a byte, with two decimals.
double IndexToQValue(int index);

namespace BandText {

// Fixed notation with `decimals` decimals and at least `width` characters ("%4.2f").
std::string fixed(double value, int decimals, int width = 0);
// The general text: up to 15 significant digits, no trailing zeros, "0" for zero.
std::string shortest(double value);
// Fixed notation with two decimals after rounding to three significant digits
// (1.59, 12.80, 128.00).
std::string threeSignificant(double value);
// value rounded to three significant digits.
double roundThreeSignificant(double value);
// Frequency text: "%4.2fKHz" of hz / 1000 from 1000 Hz up, else "%4.1fHz".
std::string frequency(double hz);

// The decimal number at the start of text: an optional "-", digits, an optional "."
// and digits; it stops at the first other character. 0 when there is none.
double leadingNumber(std::string_view text);

} // namespace BandText
