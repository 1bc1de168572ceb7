#pragma once
// The static transfer curves of the compressor and the gate, as points of (input dB,
// output dB) on the windows' plots, and the threshold marker beside the curve's corner.
#include <array>

namespace DynamicsCurve {

struct Point {
    double x = 0.0; // input dB
    double y = 0.0; // output dB
    bool operator==(const Point&) const = default;
};

constexpr double TopDb = 20.0;      // the plots' upper end
constexpr double BottomDb = -100.0; // the plots' lower end

struct CompressorCurve {
    std::array<Point, 4> curve;
    Point marker;
};

// From the threshold bar position (half dB), the knee in dB and the ratio index: unity up to
// the knee's start, then the ratio's slope; the limiter index is flat from the knee up.
// Indexes outside 0..15 are held within it.
CompressorCurve compressorCurve(int thresholdPosition, int knee, int ratioIndex);

struct GateCurve {
    std::array<Point, 3> curve;
    Point marker;
};

// Unity from the top down to the threshold, then a drop to the bottom: closed below it.
GateCurve gateCurve(int thresholdPosition);

} // namespace DynamicsCurve
