/*
 * Computes one section's response at 4096 log-spaced frequencies, from 1 Hz at index 0 up to just
 * under 48 kHz. PhaseMode chooses between magnitude in decibels and a scaled phase.
 */
#pragma once

// The response evaluated the plain way, point by point with its own trigonometry and
// std::log10/std::atan, exactly as the steps are written: the reference the fast
// grid evaluation is checked (and benchmarked) against.

#include "display/FilterCurve.h"
#include "display/ResponseGrid.h"

#include <array>
#include <cmath>
#include <numbers>

inline void directResponse(const FilterCurve& section, std::array<double, 4096>& out) {
    Biquad f;
    // A section that fails to design gives a flat zero curve instead of stale values.
    if (!section.Design(f)) {
        out.fill(0.0);
        return;
    }
    const double b[3] = {f.b0, f.b1, f.b2};
    const double a[3] = {f.a0, f.a1, f.a2};
    for (int i = 0; i < 4096; ++i) {
        const double w =
            std::numbers::pi * std::pow(10.0, std::log10(48000.0) * i / 4096) / 48000.0;
        Complex A, B;
        // A and B start at zero and accumulate a[k] and b[k] times e^(-jkw), which evaluates the
        // denominator and the numerator at w.
        for (int k = 0; k < 3; ++k) {
            A = ComplexAdd(A, {std::cos(-k * w) * a[k], std::sin(-k * w) * a[k]});
            B = ComplexAdd(B, {std::cos(-k * w) * b[k], std::sin(-k * w) * b[k]});
        }
        if (section.PhaseMode == 0) {
            out[static_cast<std::size_t>(i)] = -20.0 * std::log10(ComplexAbs(A) / ComplexAbs(B));
            continue;
        }
        // The fraction is tan(arg A - arg B), so its negated atan is the phase of B / A, but only
        // as a principal value. The switch then shifts p by 18 onto the side where each type's
        // phase lies. Type 17 switches back above the section's Freq, and types 2 and 3 choose by
        // the sign of the gain.
        double p =
            -std::atan((A.im * B.re - A.re * B.im) / (A.re * B.re + A.im * B.im)) * PhaseScale;
        const double hz = w * 48000.0 / std::numbers::pi;
        switch (section.Type) {
        case 4:
        case 15:
        case 16:
            if (p < 0) p += 18;
            break;
        case 5:
        case 12:
        case 13:
        case 7:
            if (p > 0) p -= 18;
            break;
        case 17:
            if (p > 0) p -= 18;
            if (hz > section.Freq) p += 18;
            break;
        case 2:
            if (section.Gain > 0 && p > 0) p -= 18;
            if (section.Gain < 0 && p < 0) p += 18;
            break;
        case 3:
            if (section.Gain > 0 && p < 0) p += 18;
            if (section.Gain < 0 && p > 0) p -= 18;
            break;
        default:
            break;
        }
        out[static_cast<std::size_t>(i)] = p;
    }
}
