#pragma once

// Constants shared by the response display and the EQ editors, and the safe
// code-to-value helpers used wherever a code from the processor or a file is
// turned into a physical value (codes outside their range are clamped there).

#include "display/CodeGrid.h"

#include <QColor>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

// A colour as the processor editor's palettes give it: 0x00BBGGRR.
using ColorBgr = std::uint32_t;

inline QColor toQColor(ColorBgr bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// Filter section codes of FilterCurve::Type.
namespace FilterType {
constexpr int Peak = 1;
constexpr int LowShelf = 2;
constexpr int HighShelf = 3;
constexpr int HighPass = 4;
constexpr int LowPass = 5;
constexpr int BandPass = 6;
constexpr int AllPass1 = 7;
constexpr int LowPass1 = 8;
constexpr int HighPass1 = 9;
constexpr int Bypass = 10;
constexpr int ProtoLowPass1 = 11;
constexpr int ProtoLowPass2 = 12;
constexpr int ProtoLowPass2AB = 13;
constexpr int ProtoHighPass1 = 14;
constexpr int ProtoHighPass2 = 15;
constexpr int ProtoHighPass2AB = 16;
constexpr int AllPass2 = 17;
constexpr int First = Peak;
constexpr int Last = AllPass2;
} // namespace FilterType

namespace ResponseGridSize {
constexpr int Points = 4096;             // grid points of every response
constexpr double TopHz = 48000.0;        // frequency of grid index 4096
constexpr double DesignRateHz = 96000.0; // bilinear-transform design rate
} // namespace ResponseGridSize

constexpr int EqTypeMax = 6;     // Allpass 2
constexpr int XoverTypeMax = 20; // "LK -48dB"

// FilterType of each EQ type index (0 Peak, 1 Low Shelf, 2 High Shelf,
// 3 Low Pass, 4 High Pass, 5 Allpass 1, 6 Allpass 2).
constexpr std::array<int, 7> EqTypeToFilterType = {
    FilterType::Peak,     FilterType::LowShelf, FilterType::HighShelf, FilterType::LowPass,
    FilterType::HighPass, FilterType::AllPass1, FilterType::AllPass2};

namespace detail {
constexpr std::array<ColorBgr, 14> BandPalette = {
    0x0000FF, // red
    0x00FFFF, // yellow
    0xFF00FF, // fuchsia
    0xFFFF00, // aqua
    0x00FF00, // lime
    0xFF0000, // blue
    0xF0CAA6, // sky blue
    0x800080, // purple
    0x808000, // teal
    0x000080, // maroon
    0xF0FBFF, // cream
    0x008080, // olive
    0x808080, // grey
    0x800000, // navy
};
constexpr std::array<ColorBgr, 42> repeatPalette() {
    std::array<ColorBgr, 42> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = BandPalette[i % BandPalette.size()];
    return out;
}
} // namespace detail

// Marker and band-row colours, indexed by marker index (the palette of 14, three times).
constexpr std::array<ColorBgr, 42> BandColors = detail::repeatPalette();

// Sum-curve colours, indexed by the editor's colour index.
constexpr std::array<ColorBgr, 10> CurveColors = {
    0x800080, // purple
    0x008080, // olive
    0x0000FF, // red
    0x00FF00, // lime
    0x00FFFF, // yellow
    0xFF0000, // blue
    0xFF00FF, // fuchsia
    0xFFFF00, // aqua
    0xF0CAA6, // sky blue
    0xF0FBFF, // cream
};

constexpr ColorBgr HighlightColor = 0x00FFFF; // yellow: the highlighted band's parameter box

// Half-range of the plot in phase mode: ±180 degrees drawn as ±18 units.
constexpr double PhaseRange = 18.0;
constexpr double PhaseRangeDegrees = 180.0;
// Radians to phase units of 10 degrees: PhaseRange / 180 × 180 / π = 18/π.
constexpr double PhaseScale = 5.729577951308232;

// Names of the band table type lists, 12 characters each; the eighth is the bypass caption.
constexpr std::array<const char*, 8> EqTypeNames = {" Peak       ", " Low Shelf  ", " High Shelf ",
                                                    " Low Cut    ", " High Cut   ", " Allpass 1  ",
                                                    " Allpass 2  ", "   BYPASS   "};

// ---- safe conversions of codes (clamped at the point of use) ----------------------

// Q value of a Q code; codes outside 0..100 are clamped.
inline double qValueOfCode(int code) {
    if (code < 0) code = 0;
    if (code > QCodeMax) code = QCodeMax;
    return QTable[static_cast<std::size_t>(code)];
}

// Hz of a frequency code; codes outside 0..300 are clamped.
inline double freqValueOfCode(int code) {
    if (code < 0) code = 0;
    if (code > FreqCodeMax) code = FreqCodeMax;
    return hzOfFreqCode(code);
}

// dB of an EQ gain code; codes outside 0..240 are clamped.
inline double gainValueOfCode(int code) {
    if (code < 0) code = 0;
    if (code > GainCodeMax) code = GainCodeMax;
    return dbOfGainCode(code);
}

// FilterType of an EQ type index; an index outside 0..6 draws as a flat section.
inline int filterTypeOfEqType(int eqType) {
    if (eqType < 0 || eqType > EqTypeMax) return FilterType::Bypass;
    return EqTypeToFilterType[static_cast<std::size_t>(eqType)];
}

// Fractional grid index of a frequency: 4096 × log10(f) / log10(48000).
// Empty for 0, negative or non-finite frequencies, which have no place on the grid.
inline std::optional<double> gridPositionOf(double hz) {
    if (!std::isfinite(hz) || hz <= 0.0) return std::nullopt;
    return ResponseGridSize::Points * std::log10(hz) / std::log10(ResponseGridSize::TopHz);
}
