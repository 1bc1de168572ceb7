/*
 * Turns pointer positions on the EQ plot into a grid point, frequency and level, and decides what
 * a press or hover hits and what value a drag sets. Every entry starts from mapPointer. press and
 * hover then test the markers in descending slot order with withinReach, and a press stops at a
 * handle while it collects each band it reaches. dragStep snaps the pointer to the frequency grid
 * and to whole tenths of a dB. No state is kept between calls.
 */
#include "editors/eq/PlotPointer.h"

#include "display/Converters.h"
#include "display/ResponseConstants.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace PlotPointer {

namespace {

// Truncation toward zero into an int, saturating so that a far pointer stays defined.
int truncInt(double v) {
    // Only NaN compares unequal to itself; it maps to 0.
    if (!(v == v)) return 0;
    constexpr double limit = 1.0e9;
    return static_cast<int>(std::trunc(std::clamp(v, -limit, limit)));
}

} // namespace

Position mapPointer(int x, int y, const Geometry& g) {
    Position p;
    // An unlaid plot (no width or height yet) maps every pointer onto its left/top edge.
    const double w = g.width > 0 ? g.width : 1.0;
    const double h = g.height > 0 ? g.height : 1.0;
    p.grid = g.xMin + (x - PlotLeftPx) / w * (g.xMax - g.xMin);
    // Logarithmic axis: grid 0 gives 1 Hz and grid equal to ResponseGridSize::Points gives TopHz,
    // and a point halfway between them gives their geometric mean.
    p.hz = std::pow(10.0, std::log10(ResponseGridSize::TopHz) * p.grid / ResponseGridSize::Points);
    p.u = (y - PlotTopPx) / h * (g.yMax - g.yMin);
    // y grows downward, so with yMin -18 and yMax 18 the top edge (u 0) gives level 18 and the
    // bottom edge (u 36) gives level -18.
    p.level = -(g.yMin + p.u);
    return p;
}

int pointerColumn(const Position& p, const Geometry& g, double scale) {
    // An empty x range would divide by zero, so it maps to column 0.
    if (g.xMax == g.xMin) return 0;
    return truncInt(scale * g.width * (p.grid - g.xMin) / (g.xMax - g.xMin));
}

double hoverScale(int logicalDpiX) {
    return logicalDpiX == HoverDpi ? HoverScaleAt96 : 1.0;
}

bool isHandle(int slot) {
    return slot == HighPassSlot || slot == LowPassSlot;
}

bool withinReach(const Position& p, const Geometry& g, const Marker& m, double scale) {
    const int markerCol = truncInt(scale * m.x);
    const int pointerCol = pointerColumn(p, g, scale);
    if (std::abs(pointerCol - markerCol) >= ReachColumns) return false;
    const double gain = isHandle(m.slot) ? 0.0 : m.gain;
    // The pointer level comes from the truncated offset u and is taken one level lower for a
    // marker below 0 dB; handles are always tested at 0 dB.
    double level = -(g.yMin + std::trunc(p.u));
    if (gain < 0.0) level -= 1.0;
    return std::fabs(level - gain) < ReachLevels;
}

namespace {

// The markers in visiting order: highest slot first.
std::vector<Marker> visitingOrder(std::span<const Marker> markers) {
    std::vector<Marker> v(markers.begin(), markers.end());
    // stable_sort keeps the callers' order among markers with equal slots.
    std::stable_sort(v.begin(), v.end(),
                     [](const Marker& a, const Marker& b) { return a.slot > b.slot; });
    return v;
}

} // namespace

Press press(int x, int y, bool leftButton, const Geometry& g, std::span<const Marker> markers) {
    Press result;
    if (!leftButton) return result;
    const Position p = mapPointer(x, y, g);
    for (const Marker& m : visitingOrder(markers)) {
        if (m.slot < 0 || !withinReach(p, g, m, 1.0)) continue;
        result.dragBlock = m.slot;
        if (isHandle(m.slot)) break;
        result.selected.push_back(m.slot);
    }
    return result;
}

std::optional<int> hover(int x, int y, const Geometry& g, std::span<const Marker> markers,
                         double scale) {
    const Position p = mapPointer(x, y, g);
    for (const Marker& m : visitingOrder(markers))
        if (m.slot >= 0 && withinReach(p, g, m, scale)) return m.slot;
    return std::nullopt;
}

DragStep dragStep(int x, int y, const Geometry& g) {
    const Position p = mapPointer(x, y, g);
    DragStep d;
    // The round trip through the code snaps the pointer frequency onto the frequency grid; a
    // frequency below DragLowestHz is replaced by DragLowClampHz.
    double hz = Converters::CodeToFreq(Converters::FreqToCode(p.hz));
    if (hz < DragLowestHz) hz = DragLowClampHz;
    if (hz > DragHighestHz) hz = DragHighestHz;
    d.hz = hz;
    d.freqCode = std::clamp(Converters::FreqToCode(hz), 0, Converters::MaxFreqCode);
    const double level = std::clamp(p.level, -DragGainLimitDb, DragGainLimitDb);
    // Whole tenths toward zero; the code is taken from the tenths themselves, so no
    // rounding of tenths x 0.1 can move it a step.
    const int tenths = truncInt(10.0 * level);
    // Example: level -3.47 gives -34 tenths, gain -3.4 and gainCode GainCodeZero - 34.
    d.gain = tenths * 0.1;
    d.gainCode = Converters::GainCodeZero + tenths;
    return d;
}

} // namespace PlotPointer
