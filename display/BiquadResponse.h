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
