#pragma once

// The fixed 4096-point logarithmic frequency grid of every response curve and the
// trigonometry of its points. The grid never changes, so the cosines and sines of
// w and 2w are worked out once; a section's response then needs only products and
// sums per point, plus one logarithm or arctangent.

#include "display/ResponseConstants.h"

#include <array>

class ResponseGrid {
public:
    using Column = std::array<double, ResponseGridSize::Points>;

    static const ResponseGrid& instance();

    // f_i = 48000^(i/4096) Hz, computed as 10^(log10(48000) × i/4096).
    static double frequencyAt(int i);
    // w_i = π × f_i / 48000, the point's angle at the 96 kHz design rate.
    static double angleAt(int i);

    alignas(64) Column cos1; // cos(−w_i)
    alignas(64) Column sin1; // sin(−w_i)
    alignas(64) Column cos2; // cos(−2·w_i)
    alignas(64) Column sin2; // sin(−2·w_i)
    alignas(64) Column hz;   // w_i × 48000 / π, the frequency the all-pass phase test uses

private:
    ResponseGrid();
};
