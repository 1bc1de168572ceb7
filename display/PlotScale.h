#pragma once
#include "display/PlotTypes.h"

#include <optional>

// The plot's axis limits and the mapping between data values and pixels of its plot page.
// Pure arithmetic: the widget keeps one PlotScale and draws through it; tests use it alone.
struct PlotScale {
    double xMin = 1030.0;
    double xMax = 4130.0;
    double yMin = -18.0;
    double yMax = 18.0;
    // log10 of the limits, kept for Log axes by calculateLogMaxMin().
    double logXMin = 0.0;
    double logXMax = 0.0;
    double logYMin = 0.0;
    double logYMax = 0.0;
    TMyAxisFormat xFormat = TMyAxisFormat::Linear;
    TMyAxisFormat yFormat = TMyAxisFormat::Linear;
    int width = 0; // plot page, pixels
    int height = 0;
    int left = 0; // plot page position on the control, pixels
    int top = 0;

    bool operator==(const PlotScale&) const = default;

    // Data value -> pixel on the plot page (fractional). NaN for a non-finite value or an
    // empty page; Log axes take a value <= 0 as a tenth of the minimum.
    double screenX(double x) const;
    double screenY(double y) const;
    // Pixel on the control -> data value.
    double plotX(double px) const;
    double plotY(double py) const;

    // Equal limits made distinct: max = min * 10 (Log) or max + 1 (Linear).
    void compareMaxMin();
    // Log axes only: non-positive limits replaced (x: max 10, min max/10; y: max 10,
    // min max/100), then their logarithms stored.
    void calculateLogMaxMin();
    // Stores the logarithms of positive limits whatever the format (used after the format
    // setters have repaired the limits).
    void storeLogs();
};

// A fractional pixel truncated toward zero for a drawing call; nullopt for a non-finite
// value, so that such points are never drawn. Very large values are clamped far outside
// any page so that the conversion stays defined.
std::optional<int> toPixel(double v);
