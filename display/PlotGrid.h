#pragma once
#include <cmath>
#include <limits>

// The frequency grid of the response curves: point i of a 4096-point curve stands for
// 48000^(i/4096) Hz, so a frequency f lies at grid position 4096 * log10(f) / log10(48000).
// The plot component's x data are such grid positions, not frequencies.
namespace PlotGrid {
constexpr int Points = 4096;           // points per response curve
constexpr double TopFrequency = 48000; // Hz, the frequency of grid position Points

// Grid points of a plot: 256 * 2^fftNumber (fftNumber 0..4, clamped).
inline int gridPoints(int fftNumber) {
    if (fftNumber < 0) fftNumber = 0;
    if (fftNumber > 4) fftNumber = 4;
    return 256 << fftNumber;
}

// Top frequency of a plot's grid in Hz: 24000 * (sampleRate + 1); 0..2 gives 24000, 48000
// and 72000.
inline double topFrequency(int sampleRate) {
    if (sampleRate < 0) sampleRate = 0;
    if (sampleRate > 2) sampleRate = 2;
    return 24000.0 * (sampleRate + 1);
}

// Grid position of a frequency on a grid of `points` with top frequency `top`. A frequency
// of 0, a negative or a non-finite one has no position: the result is NaN, which every
// drawing call skips, and no logarithm of it is taken.
inline double gridPosition(double hz, int points = Points, double top = TopFrequency) {
    if (!(hz > 0.0) || !std::isfinite(hz)) return std::numeric_limits<double>::quiet_NaN();
    return points * std::log10(hz) / std::log10(top);
}

// Frequency in Hz of a grid position (the inverse of gridPosition).
inline double frequencyAt(double position, int points = Points, double top = TopFrequency) {
    return std::pow(10.0, std::log10(top) * position / points);
}
} // namespace PlotGrid
