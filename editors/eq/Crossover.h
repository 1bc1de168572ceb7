#pragma once

// The crossover of an EQ editor: the 21 crossover types of the two type lists, the
// analog prototype sections each type cascades, and the side's total curve on a Plot.
//
// A side's total is the cascade of up to five prototype sections normalised to the
// corner frequency. Butterworth and Bessel totals are -3.01 dB at the corner,
// Linkwitz-Riley totals (two identical Butterworth sets) -6.02 dB. The sections are set
// in the plot's five work sections, which both sides share, and the total is their sum
// point by point (dB in magnitude mode, phase units in phase mode). The sum is evaluated
// as one cascade (one logarithm or arctangent of the product of the sections' responses
// per point) rather than section by section: the same curve to rounding, a quarter of
// the work for an 8th-order side. In magnitude mode the sections' numerators, all
// (1 + z^-1)^n or all (1 - z^-1)^n, cost nothing per section over most of the grid
// (cascadeMagnitude).
//
// Everything here is free of widgets: the window's CalcHpLpCurve, DrawHpCurve and
// DrawLpCurve call these functions with the window's Plot.

#include "display/Plot.h"
#include "display/ResponseConstants.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

// Item texts of cbLowType and cbUpType, by crossover type index (not translated).
constexpr std::array<const char*, 21> XoverTypeNames = {
    " Bypass",  "BW -6dB",  "BL -6dB",  "BW -12dB", "BL -12dB", "LK -12dB", "BW -18dB",
    "BL -18dB", "BW -24dB", "BL -24dB", "LK -24dB", "BW -30dB", "BL -30dB", "BW -36dB",
    "BL -36dB", "LK -36dB", "BW -42dB", "BL -42dB", "BW -48dB", "BL -48dB", "LK -48dB"};

// Section-table row of each crossover type index: 0 bypass, 1..8 Butterworth of that
// order, 9..16 Bessel of order row - 8, 17..20 Linkwitz-Riley of order 2, 4, 6, 8.
constexpr std::array<int, 21> XoverRowMap = {0, 1,  9, 2,  10, 17, 3,  11, 4,  12, 18,
                                             5, 13, 6, 14, 19, 7,  15, 8,  16, 20};

// Butterworth sections by order (rows 1..8; row 0 unused). Entry 0 is 1.0 when the
// order is odd (a first-order section, coefficient 1.0), else 0; entries 1..4 are the
// 1/Q = 2 sin((2k - 1) pi / 2n) of the second-order sections, 0 where there is none.
constexpr std::array<std::array<float, 5>, 9> ButterworthSections = {{
    {0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    {1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    {0.0f, 1.4142f, 0.0f, 0.0f, 0.0f},
    {1.0f, 1.0f, 0.0f, 0.0f, 0.0f},
    {0.0f, 0.7654f, 1.8478f, 0.0f, 0.0f},
    {1.0f, 0.618f, 1.618f, 0.0f, 0.0f},
    {0.0f, 0.5176f, 1.4142f, 1.9319f, 0.0f},
    {1.0f, 0.445f, 1.247f, 1.8019f, 0.0f},
    {0.0f, 0.3902f, 1.1111f, 1.6629f, 1.9616f},
}};

// One prototype factor of a Bessel low-pass: 1 + a s (first order, b = 0) or
// 1 + a s + b s^2 (second order).
struct BesselPair {
    float a = 0.0f;
    float b = 0.0f;
};

// Bessel (Thomson) sections by order (index = row - 8, so orders 1..8; index 0
// unused), normalised so the cascade is -3 dB at the corner. Pair 0 is the first-order
// factor (a = 0 for even orders), pairs 1..4 the second-order factors, (0, 0) where
// there is none.
constexpr std::array<std::array<BesselPair, 5>, 9> BesselSections = {{
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    {{{1.0f, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    {{{0, 0}, {1.3617f, 0.618f}, {0, 0}, {0, 0}, {0, 0}}},
    {{{0.756f, 0}, {0.9996f, 0.4772f}, {0, 0}, {0, 0}, {0, 0}}},
    {{{0, 0}, {1.3397f, 0.4889f}, {0.7743f, 0.389f}, {0, 0}, {0, 0}}},
    {{{0.6656f, 0}, {1.1402f, 0.4128f}, {0.6216f, 0.3245f}, {0, 0}, {0, 0}}},
    {{{0, 0}, {1.2217f, 0.3887f}, {0.9686f, 0.3505f}, {0.5131f, 0.2756f}, {0, 0}}},
    {{{0.5937f, 0}, {1.0944f, 0.3395f}, {0.8304f, 0.3011f}, {0.4332f, 0.2381f}, {0, 0}}},
    {{{0, 0}, {1.1112f, 0.3162f}, {0.9754f, 0.2979f}, {0.7202f, 0.2621f}, {0.3728f, 0.2087f}}},
}};

namespace Crossover {

constexpr int TypeCount = 21;
constexpr int SectionCount = 5;      // work sections of a cascade
constexpr int WorkSectionOffset = 3; // work sections are baseCurve + 3 .. baseCurve + 7
constexpr double SectionGainDb = 0.0;
constexpr double SectionQ = 0.05;
constexpr double FlatSectionHz = 1000.0; // frequency given to an unused work section
constexpr int HighPassMarkerKind = 3;    // "HPF"
constexpr int LowPassMarkerKind = 2;     // "LPF"

// One prototype section: a FilterType code (Bypass for a flat section) and its two
// prototype coefficients.
struct Section {
    int type = FilterType::Bypass;
    float coefA = 0.0f;
    float coefB = 0.0f;
    bool active() const { return type != FilterType::Bypass; }
    bool operator==(const Section&) const = default;
};

// How a side's total is made.
enum class PlanKind {
    Flat,    // bypass: the total is a flat section; work sections untouched
    Direct,  // Butterworth order 1: the total itself is one first-order section
    Cascade, // the five work sections, summed into the total
};

struct Plan {
    PlanKind kind = PlanKind::Flat;
    std::array<Section, SectionCount> sections{}; // Cascade only; unused ones flat
    Section total;                                // type and coefficients the total is set with
    int order = 0;                                // slope in units of 6 dB per octave
};

// The type index the type lists show for a stored type byte: a byte past the last type
// (a wild byte) shows as bypass.
constexpr int shownType(int typeByte) {
    return typeByte <= XoverTypeMax ? typeByte : 0;
}

// The section-table row of a crossover type; a type outside 0..20 (a stored byte the
// type lists cannot show) is taken as bypass, row 0.
int rowOf(int typeIndex);

// The section plan of a crossover type for one side. The total of a cascade takes the
// type and coefficients of the last section set active, in the order 1, 3, 2, 4, 5 for
// Linkwitz-Riley rows and 1..5 otherwise.
Plan planOf(int typeIndex, bool isHighPass);

// Index of the side's total curve: baseCurve (high-pass) or baseCurve + 1 (low-pass).
int totalCurveOf(bool isHighPass, int baseCurve = Plot::HighPassTotal);

// Computes one side into plot: sets the work sections baseCurve + 3 .. + 7 as planOf
// says (Cascade only), sets the total at cornerHz with gain 0, Q 0.05 and the plan's
// total section, and for a cascade replaces the total's response by the point-by-point
// sum of the five work sections' responses. A work section gets its section's
// parameters; an unused one is flat with a flat response, a used one's response is left
// unevaluated (the sum is evaluated as one cascade). Responses are in the plot's current
// mode. Draws nothing; returns the total's curve index, or -1 (nothing done) for a
// baseCurve whose sections would lie outside the plot's curves.
int computeSide(Plot& plot, bool isHighPass, int typeIndex, double cornerHz,
                int baseCurve = Plot::HighPassTotal);

// computeSide, then the side's marker on the 0 dB line (Plot::DrawBandMarker with
// kind 3 "HPF" or 2 "LPF"). Neither sums, fills nor repaints; the callers do.
void CalcHpLpCurve(Plot& plot, bool isHighPass, int typeIndex, double cornerHz,
                   int baseCurve = Plot::HighPassTotal);

// ---- the frequency edits of the two sides ----------------------------------------

// Text of a side's frequency: "%1.2fK" of hz / 1000 from 1000 Hz up, else "%1.1f"
// (typed entry, loading) or " %1.1f" with a leading blank (spin step, handle drag).
enum class FreqTextKind { Typed, Stepped };
std::string freqText(double hz, FreqTextKind kind);

// A typed frequency accepted: its code on the grid (0..300) and that code's frequency.
struct TypedFreq {
    int code = 0;
    double hz = 0.0;
};

// Reads a typed crossover frequency: an "Hz" suffix in any case and a "k"/"K" suffix
// are dropped (kHz), the rest must be digits with at most one '.', commas allowed but
// ending the number; empty, ".", "0" and any text whose value is 0 are refused.
// Values off the grid clamp to codes 0 or 300. Empty when refused.
std::optional<TypedFreq> parseTypedFreq(std::string_view text);

} // namespace Crossover
