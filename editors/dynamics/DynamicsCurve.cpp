/*
 * Turns a threshold bar position, in half-dB steps, into the polyline the compressor or gate plot
 * draws from its top end to its bottom end. Each function also returns one marker point set just
 * right of and below the threshold corner.
 */
#include "editors/dynamics/DynamicsCurve.h"

#include "editors/dynamics/DynamicsEntry.h"

#include <algorithm>

namespace DynamicsCurve {

namespace {
constexpr double MarkerRightDb = 0.2; // marker offset from the corner
constexpr double MarkerBelowDb = 0.4;
constexpr float HalfDb = 0.5f;
} // namespace

CompressorCurve compressorCurve(int thresholdPosition, int knee, int ratioIndex) {
    // Single precision, as the processor's own display works it out.
    const float k = static_cast<float>(knee);
    const float t = static_cast<float>(thresholdPosition) * HalfDb;
    float a = 0.0f;
    float b = 0.0f;
    const int index = std::clamp(ratioIndex, 0, DynamicsEntry::LimiterIndex);
    if (index != DynamicsEntry::LimiterIndex) {
        const double r = DynamicsEntry::RatioTable[index];
        // Above the knee the output climbs by (TopDb - t) / r. For example, position -40 gives t =
        // -20, and ratio 2.0 gives a = 20, so the top point is (20, 0). The limiter index leaves a
        // and b at 0, which keeps the curve flat at t from the knee up.
        a = static_cast<float>((static_cast<float>(TopDb) - t) / r);
        b = static_cast<float>(k / r);
    }
    CompressorCurve c;
    c.curve = {Point{TopDb, t + a}, Point{t + k, t + b}, Point{t - k, t - k},
               Point{BottomDb, BottomDb}};
    c.marker = {t + MarkerRightDb, t - MarkerBelowDb};
    return c;
}

GateCurve gateCurve(int thresholdPosition) {
    const double t = thresholdPosition * 0.5;
    GateCurve g;
    g.curve = {Point{TopDb, TopDb}, Point{t, t}, Point{t, BottomDb}};
    g.marker = {t + MarkerRightDb, t - MarkerBelowDb};
    return g;
}

} // namespace DynamicsCurve
