#pragma once

// Evaluation of one biquad on the response grid, fast enough to run on every mouse
// move of a band drag: the grid's trigonometry comes from ResponseGrid, and the
// logarithm and arctangent are evaluated by short polynomials that the compiler can
// vectorise. Results agree with the plain formula (std::log10, std::atan) to well
// under 1e-9 dB and 1e-9 phase units; points where the plain formula is not finite
// (a zero of the numerator or denominator on a grid point) come out the same
// non-finite value it gives.

#include "display/ResponseConstants.h"

// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2), a0 = 1.
struct Biquad {
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a0 = 1.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

// Magnitude 20·log10(|B|/|A|) in dB at every grid point.
void biquadMagnitude(const Biquad& f, double* out);

// Phase −atan(Im(A·conj B) / Re(A·conj B)) × PhaseScale at every grid point, in units
// of 10 degrees, principal value (−9 to +9), before any per-type correction.
void biquadPhase(const Biquad& f, double* out);

// The magnitude of the cascade of count sections (0 to MaxCascadeSections) in dB: per
// point the products of the sections' |B|² and |A|² and one logarithm of their ratio. A
// cascade of low-pass sections with numerators b0·(1 + z⁻¹)ⁿ, or of high-pass ones with
// b0·(1 − z⁻¹)ⁿ, takes the logarithm of its numerator from the grid instead, except where
// the sections' terms cancel (see BiquadResponse.cpp). The result equals the sum of the
// sections' biquadMagnitude values to rounding (about 1e-11 dB). False, with out
// unspecified, for more sections or when a point's products leave 1e±200; the caller then
// evaluates the sections one by one.
constexpr int MaxCascadeSections = 5;
bool cascadeMagnitude(const Biquad* f, int count, double* out);

// The phase of the cascade, in units of 10 degrees, from the product of the sections'
// complex responses and one arctangent. A lagging cascade (low-pass sections) has each
// section's phase in (−180°, 0], a leading one (high-pass sections) in [0, 180°), as
// FilterCurve places them; the result is their sum, unwrapped beyond ±180°: each time the
// running product turns across the imaginary axis adds a half turn. Equal to the sum of
// the sections' corrected phases to rounding. False, with out unspecified, for more than
// MaxCascadeSections sections or when the product at a point leaves 1e±200.
bool cascadePhase(const Biquad* f, int count, bool lagging, double* out);
