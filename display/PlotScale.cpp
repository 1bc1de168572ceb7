/*
 * Maps plot data values to pixels and back on a linear or log axis, using the limits, logarithm
 * caches, page size and origin held in PlotScale. The log mappings read only logXMin, logXMax,
 * logYMin and logYMax, so calculateLogMaxMin or storeLogs must refresh them after the limits
 * change. compareMaxMin widens equal limits, and toPixel turns a mapped value into an int
 * coordinate.
 */
#include "display/PlotScale.h"

#include <cmath>
#include <limits>

namespace {
constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
constexpr double PixelLimit =
    1.0e6; // pixels; far beyond any page, inside what the rasteriser clips exactly

double safeLog10(double v) {
    return v > 0.0 && std::isfinite(v) ? std::log10(v) : Nan;
}
} // namespace

// Returns an offset from the page's left edge without adding left: with xMin 10, xMax 1000, a log
// axis and width 200, x 100 maps to 200 * (2 - 1) / 2 = 100.
double PlotScale::screenX(double x) const {
    if (!std::isfinite(x) || width <= 0) return Nan;
    if (xFormat == TMyAxisFormat::Log) {
        // A non-positive x is placed at a tenth of xMin, one decade left of the axis start when
        // the caches match xMin.
        if (x <= 0.0) x = 0.1 * xMin;
        const double span = logXMax - logXMin;
        if (span == 0.0) return Nan;
        return width * (safeLog10(x) - logXMin) / span;
    }
    const double span = xMax - xMin;
    if (span == 0.0) return Nan;
    return width * (x - xMin) / span;
}

double PlotScale::screenY(double y) const {
    if (!std::isfinite(y) || height <= 0) return Nan;
    if (yFormat == TMyAxisFormat::Log) {
        if (y <= 0.0) y = 0.1 * yMin;
        const double span = logYMax - logYMin;
        if (span == 0.0) return Nan;
        // Screen y grows downward, so yMin maps to height and yMax to 0.
        return height - height * (safeLog10(y) - logYMin) / span;
    }
    const double span = yMax - yMin;
    if (span == 0.0) return Nan;
    return height - height * (y - yMin) / span;
}

// Takes an absolute pixel and subtracts left, so it inverts screenX once the page offset is added
// back.
double PlotScale::plotX(double px) const {
    if (width <= 0) return Nan;
    if (xFormat == TMyAxisFormat::Log)
        return std::pow(10.0, logXMin + (px - left) * (logXMax - logXMin) / width);
    return xMin + (px - left) * (xMax - xMin) / width;
}

double PlotScale::plotY(double py) const {
    if (height <= 0) return Nan;
    if (yFormat == TMyAxisFormat::Log)
        return std::pow(10.0, logYMin - (py - top - height) * (logYMax - logYMin) / height);
    return yMin - (py - top - height) * (yMax - yMin) / height;
}

void PlotScale::compareMaxMin() {
    // Equal limits are widened by one decade on a log axis or one unit on a linear one.
    if (yMax == yMin) yMax = yFormat == TMyAxisFormat::Log ? yMin * 10.0 : yMax + 1.0;
    if (xMax == xMin) xMax = xFormat == TMyAxisFormat::Log ? xMin * 10.0 : xMax + 1.0;
}

void PlotScale::calculateLogMaxMin() {
    if (xFormat == TMyAxisFormat::Log) {
        // Non-positive limits are replaced before taking logarithms: a max falls back to 10, xMin
        // to a tenth of xMax and yMin to a hundredth of yMax.
        if (xMax <= 0.0) xMax = 10.0;
        if (xMin <= 0.0) xMin = xMax * 0.1;
        logXMin = std::log10(xMin);
        logXMax = std::log10(xMax);
    }
    if (yFormat == TMyAxisFormat::Log) {
        if (yMax <= 0.0) yMax = 10.0;
        if (yMin <= 0.0) yMin = yMax * 0.01;
        logYMin = std::log10(yMin);
        logYMax = std::log10(yMax);
    }
}

void PlotScale::storeLogs() {
    // Changes no limit, unlike calculateLogMaxMin; an axis with a non-positive limit keeps its
    // previous logarithms.
    if (xMin > 0.0 && xMax > 0.0) {
        logXMin = std::log10(xMin);
        logXMax = std::log10(xMax);
    }
    if (yMin > 0.0 && yMax > 0.0) {
        logYMin = std::log10(yMin);
        logYMax = std::log10(yMax);
    }
}

std::optional<int> toPixel(double v) {
    // NaN marks a value with no position, as screenX returns, so it yields no pixel.
    if (!std::isfinite(v)) return std::nullopt;
    // Clamping to plus or minus PixelLimit keeps the cast within int range.
    if (v > PixelLimit) v = PixelLimit;
    if (v < -PixelLimit) v = -PixelLimit;
    return static_cast<int>(v); // truncation toward zero
}
