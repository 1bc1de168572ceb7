#pragma once

// The mouse arithmetic of an EQ editor's response plot, free of widgets: where a
// pointer lies on the frequency grid and level scale, which marker a press takes and
// which the hover cursor shows, and the band or crossover value a drag step gives.
//
// Pixels are those of the plot control (X right, Y down). The plot area is taken to
// start at a fixed offset of (42, 7) px from the control's corner, whatever the layout;
// its size is the plot page's width and height.

#include <optional>
#include <span>
#include <vector>

namespace PlotPointer {

constexpr int PlotLeftPx = 42; // plot area's left edge in control pixels
constexpr int PlotTopPx = 7;   // plot area's top edge in control pixels

constexpr int ReachColumns = 5;        // a marker is reached within fewer columns than this
constexpr int ReachLevels = 2;         // ... and within fewer dB than this
constexpr int HoverDpi = 96;           // the screen resolution at which the hover narrows
constexpr double HoverScaleAt96 = 1.5; // column scale of the hover test at HoverDpi

constexpr double DragLowestHz = 19.6;   // a dragged frequency below this ...
constexpr double DragLowClampHz = 19.7; // ... becomes this (code 0)
constexpr double DragHighestHz = 20160.0;
constexpr double DragGainLimitDb = 12.0; // a dragged gain stays within +-12 dB

constexpr int NoMarker = -1;
constexpr int HighPassSlot = 10; // the "HPF" handle (the high-pass total's curve)
constexpr int LowPassSlot = 11;  // the "LPF" handle

// Limits and size of the plot area: XMin/XMax grid positions at its left/right edges,
// YMin/YMax values at its bottom/top edges, width and height in pixels.
struct Geometry {
    int width = 0;
    int height = 0;
    double xMin = 966.0;
    double xMax = 3940.0;
    double yMin = -18.0;
    double yMax = 18.0;
};

// The pointer on the plot.
struct Position {
    double grid = 0.0;  // fractional grid position (0..4096 spans 1 Hz .. 48 kHz)
    double hz = 0.0;    // 10^(log10(48000) x grid / 4096)
    double u = 0.0;     // distance from the top in plot units
    double level = 0.0; // -(YMin + u): the dB value under the pointer for +-18 limits
};

Position mapPointer(int x, int y, const Geometry& g);

// The pointer's column at scale s: trunc(s x W x (grid - XMin) / (XMax - XMin)).
int pointerColumn(const Position& p, const Geometry& g, double scale);

// The hover test's column scale: 1.5 on a 96 dpi screen (the window's logicalDpiX), else 1.
double hoverScale(int logicalDpiX);

// A marker on the plot: its slot (0..6 bands, 10 HPF, 11 LPF), the x of its position on
// the plot page (LMyFFTDrawPhase::GetBlockPos) and its level (the band's gain in dB;
// 0 for a crossover handle). Only markers that are drawn are passed in.
struct Marker {
    int slot = NoMarker;
    int x = 0;
    double gain = 0.0;
};

// True for the crossover handles, which no band button stands for.
bool isHandle(int slot);

// The reach test: the columns at scale s differ by fewer than 5, and the pointer level
// trunc'd to whole dB (1 lower for a marker below 0 dB) is within 2 dB of the marker's.
bool withinReach(const Position& p, const Geometry& g, const Marker& m, double scale);

// What a press takes. Markers are visited from the highest slot down; only the left
// button takes anything. A handle ends the visit (LPF before HPF, both before bands);
// every band reached is selected in turn (`selected`, highest first), and the lowest
// one is dragged.
struct Press {
    int dragBlock = NoMarker;
    std::vector<int> selected; // band slots to select, in this order
};
Press press(int x, int y, bool leftButton, const Geometry& g, std::span<const Marker> markers);

// The hover: the first marker within reach at the given scale, visiting from the
// highest slot down, whatever the buttons; the cross cursor shows while there is one.
std::optional<int> hover(int x, int y, const Geometry& g, std::span<const Marker> markers,
                         double scale);

// One drag step: the frequency under the pointer snapped to the code grid and clamped
// to 19.7 Hz .. 20160 Hz, and the level under the pointer clamped to +-12 dB and cut to
// 0.1 dB toward zero. The gain follows the pointer alike above and below 0 dB.
struct DragStep {
    double hz = 0.0;
    int freqCode = 0;  // 0..300
    double gain = 0.0; // dB, whole tenths
    int gainCode = 0;  // 0..240
};
DragStep dragStep(int x, int y, const Geometry& g);

} // namespace PlotPointer
