// The EQ plot's mouse arithmetic: which marker a press takes (handles before bands,
// lowest band dragged, left button only), the reach in columns and levels, the narrower
// hover at 96 dpi, and the snapped and clamped values of a drag step.
#include "editors/eq/PlotPointer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using PlotPointer::Geometry;
using PlotPointer::Marker;

// A plot page of 512 x 288 px with the EQ windows' limits: one pointer pixel is one
// plot column, and 8 pixels are 1 dB (level 18 at the top edge, Y = 7).
const Geometry Page{.width = 512, .height = 288};

// Control pixels of plot column c and of level dB.
int px(double column) {
    return PlotPointer::PlotLeftPx + static_cast<int>(column);
}
int py(double level) {
    return PlotPointer::PlotTopPx + static_cast<int>((18.0 - level) * 8.0);
}

} // namespace

TEST(PlotPointerTest, MapsPixelsOntoGridAndLevel) {
    const struct {
        int x, y;
        double grid, level;
    } cases[] = {
        {42, 7, 966.0, 18.0},               // top-left corner of the plot area
        {42 + 512, 7 + 288, 3940.0, -18.0}, // bottom-right corner
        {42 + 256, 7 + 144, 2453.0, 0.0},
        {0, 0, 966.0 - 42.0 / 512 * 2974, 18.875}, // left of and above the plot area
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const auto p = PlotPointer::mapPointer(c.x, c.y, Page);
        EXPECT_NEAR(p.grid, c.grid, 1e-9);
        EXPECT_NEAR(p.level, c.level, 1e-12);
        EXPECT_NEAR(p.hz, std::pow(48000.0, c.grid / 4096.0), 1e-9 * p.hz);
    }
}

TEST(PlotPointerTest, PressTakesHandlesFirstThenTheLowestBand) {
    // Band markers stand at their gains, handles at 0 dB.
    const std::vector<Marker> spread = {{0, 100, 0.0},  {1, 200, 6.0}, {2, 300, -6.0},
                                        {3, 400, -3.4}, {10, 50, 0.0}, {11, 450, 0.0}};
    const std::vector<Marker> pile = {{0, 100, 0.0}, {1, 300, 0.0},  {2, 102, 0.5},
                                      {4, 98, -0.5}, {10, 101, 0.0}, {11, 99, 0.0}};
    const std::vector<Marker> bandsOnly = {{0, 100, 0.0}, {2, 102, 0.5}, {4, 98, -0.5}};
    const std::vector<Marker> hpAndBand = {{3, 100, 0.0}, {10, 101, 0.0}};
    const struct {
        const char* name;
        const std::vector<Marker>& markers;
        int x, y;
        bool left;
        int dragBlock;
        std::vector<int> selected;
    } cases[] = {
        {"on band 0", spread, px(100), py(0), true, 0, {0}},
        {"4 columns right reaches", spread, px(104), py(0), true, 0, {0}},
        {"5 columns right misses", spread, px(105), py(0), true, -1, {}},
        {"4 columns left reaches", spread, px(96), py(0), true, 0, {0}},
        {"5 columns left misses", spread, px(95), py(0), true, -1, {}},
        // A band at G >= 0 reaches from just above G - 2 up to G + 1.
        {"+6 dB band from 7 dB", spread, px(200), py(7), true, 1, {1}},
        {"+6 dB band from 7.125 dB", spread, px(200), py(7.125), true, -1, {}},
        {"+6 dB band from 4.125 dB", spread, px(200), py(4.125), true, 1, {1}},
        {"+6 dB band from 4 dB", spread, px(200), py(4), true, -1, {}},
        // A band below 0 dB reaches from just above G - 1 up to G + 2.
        {"-6 dB band from -4 dB", spread, px(300), py(-4), true, 2, {2}},
        {"-6 dB band from -3.875 dB", spread, px(300), py(-3.875), true, -1, {}},
        {"-6 dB band from -6.875 dB", spread, px(300), py(-6.875), true, 2, {2}},
        {"-6 dB band from -7 dB", spread, px(300), py(-7), true, -1, {}},
        {"-3.4 dB band from -1 dB", spread, px(400), py(-1), true, 3, {3}},
        {"-3.4 dB band from -0.875 dB", spread, px(400), py(-0.875), true, -1, {}},
        {"-3.4 dB band from -4.875 dB", spread, px(400), py(-4.875), true, 3, {3}},
        {"-3.4 dB band from -5 dB", spread, px(400), py(-5), true, -1, {}},
        {"HPF handle", spread, px(52), py(1), true, 10, {}},
        {"LPF handle", spread, px(448), py(-1.5), true, 11, {}},
        {"right button never grabs", spread, px(100), py(0), false, -1, {}},
        {"empty part of the plot", spread, px(250), py(0), true, -1, {}},
        {"both handles and bands: LPF", pile, px(100), py(0), true, 11, {}},
        {"HPF before a band", hpAndBand, px(100), py(0), true, 10, {}},
        {"bands only: each selected, lowest dragged",
         bandsOnly,
         px(100),
         py(0),
         true,
         0,
         {4, 2, 0}},
        {"right button on piled bands", bandsOnly, px(100), py(0), false, -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = PlotPointer::press(c.x, c.y, c.left, Page, c.markers);
        EXPECT_EQ(r.dragBlock, c.dragBlock);
        EXPECT_EQ(r.selected, c.selected);
    }
}

TEST(PlotPointerTest, HandlesReachAtZeroDbWhateverGainTheyCarry) {
    const Marker hp{10, 200, 7.0};
    const auto p = PlotPointer::mapPointer(px(200), py(0), Page);
    EXPECT_TRUE(PlotPointer::withinReach(p, Page, hp, 1.0));
    const auto high = PlotPointer::mapPointer(px(200), py(7), Page);
    EXPECT_FALSE(PlotPointer::withinReach(high, Page, hp, 1.0));
}

TEST(PlotPointerTest, HoverNarrowsAt96Dpi) {
    EXPECT_EQ(PlotPointer::hoverScale(96), 1.5);
    for (int dpi : {72, 120, 144, 192})
        EXPECT_EQ(PlotPointer::hoverScale(dpi), 1.0) << dpi;

    // At scale 1.5 the marker at column 100 stands at 150; the pointer's column is cut
    // after scaling, so the reach is 3 columns to the right and 2 to the left.
    const std::vector<Marker> markers = {{0, 100, 0.0}, {11, 300, 0.0}};
    const struct {
        int dpi;
        int column;
        double level;
        int slot; // -1: default cursor
    } cases[] = {
        {96, 100, 0, 0}, {96, 103, 0, 0},      {96, 104, 0, -1}, {96, 98, 0, 0},
        {96, 97, 0, -1}, {120, 104, 0, 0},     {120, 96, 0, 0},  {120, 105, 0, -1},
        {96, 100, 1, 0}, {96, 100, 1.125, -1}, {96, 302, 0, 11}, {96, 200, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi, column " + std::to_string(c.column) +
                     ", level " + std::to_string(c.level));
        const auto hit = PlotPointer::hover(px(c.column), py(c.level), Page, markers,
                                            PlotPointer::hoverScale(c.dpi));
        EXPECT_EQ(hit.value_or(-1), c.slot);
    }
    // A press at 96 dpi keeps the full 5-column reach the hover does not have.
    EXPECT_EQ(PlotPointer::press(px(104), py(0), true, Page, markers).dragBlock, 0);
}

TEST(PlotPointerTest, DragStepSnapsClampsAndTruncates) {
    const struct {
        const char* name;
        int x, y;
        double hz;
        int freqCode;
        int gainTenths;
    } cases[] = {
        {"left of the lowest code", 0, py(0), 19.7, 0, 0},
        {"plot's left edge (12.7 Hz)", 42, py(0), 19.7, 0, 0},
        {"30.8 Hz snaps to code 19", 100, py(0), 30.536249013569890, 19, 0},
        {"1006 Hz snaps to 1 kHz", 328, py(0), 1000.0, 170, 0},
        {"13.95 kHz snaps to code 284", 500, py(0), 13928.809012738090, 284, 0},
        {"plot's right edge", 554, py(0), 20160.0, 300, 0},
        {"beyond the plot", 700, py(0), 20160.0, 300, 0},
        {"+3.375 dB cut to +3.3", 328, py(3.375), 1000.0, 170, 33},
        {"-3.375 dB cut to -3.3", 328, py(-3.375), 1000.0, 170, -33},
        {"-0.125 dB cut to -0.1", 328, py(-0.125), 1000.0, 170, -1},
        {"+0.875 dB cut to +0.8", 328, py(0.875), 1000.0, 170, 8},
        {"above +12 dB", 328, py(15), 1000.0, 170, 120},
        {"above the plot", 328, -200, 1000.0, 170, 120},
        {"below -12 dB", 328, py(-12.125), 1000.0, 170, -120},
        {"below the plot", 328, 900, 1000.0, 170, -120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto d = PlotPointer::dragStep(c.x, c.y, Page);
        EXPECT_NEAR(d.hz, c.hz, 1e-9 * c.hz);
        EXPECT_EQ(d.freqCode, c.freqCode);
        EXPECT_NEAR(d.gain, c.gainTenths * 0.1, 1e-12);
        EXPECT_EQ(d.gainCode, 120 + c.gainTenths);
    }
}

// The gain of a drag step depends on the pointer alone: a band below 0 dB is placed at
// the pointer's level just as one above it, also while crossing 0 dB.
TEST(PlotPointerTest, DraggedGainFollowsThePointerAcrossZero) {
    int previous = 1000;
    for (int y = py(3); y <= py(-3); ++y) {
        const auto d = PlotPointer::dragStep(px(256), y, Page);
        const double level = PlotPointer::mapPointer(px(256), y, Page).level;
        EXPECT_LT(std::abs(d.gain - level), 0.1) << "at level " << level;
        EXPECT_LE(d.gainCode, previous);
        previous = d.gainCode;
    }
}
