/*
 * Tests the pure mappings with no widget. PlotGrid converts frequencies to positions on a 0..4096
 * grid and back, and gives grid size and top frequency from property codes. PlotScale maps values
 * to page pixels, linearly or logarithmically, and maps control pixels back to values. It also
 * repairs limits that are equal or not positive. toPixel truncates a pixel to an int within
 * ±1000000, or yields nothing for non-finite input.
 */
#include "display/PlotScale.h"
#include "display/PlotGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// The editors' plot: grid positions 966..3940 over 575 pixels, -18..+18 dB over 263 pixels,
// the page at (20, 10) on the control.
PlotScale editorScale() {
    // The y limits are not set here. The cases below expect -18 at the bottom and 18 at the top,
    // so they rely on PlotScale's defaults.
    PlotScale s;
    s.xMin = 966;
    s.xMax = 3940;
    s.width = 575;
    s.height = 263;
    s.left = 20;
    s.top = 10;
    return s;
}

TEST(PlotGrid, PositionOfAFrequency) {
    const struct {
        const char* name;
        double hz;
        double expected;
    } cases[] = {
        {"1 Hz is the grid start", 1.0, 0.0},
        {"48 kHz is the grid end", 48000.0, 4096.0},
        {"1 kHz", 1000.0, 2624.94},
        {"12.7 Hz is the editors' left edge", 12.7, 966.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(PlotGrid::gridPosition(c.hz), c.expected, 0.5);
    }
    // A round trip through position and frequency is exact to 1e-9.
    EXPECT_NEAR(PlotGrid::frequencyAt(PlotGrid::gridPosition(1234.5)), 1234.5, 1e-9);
}

TEST(PlotGrid, NoPositionForZeroNegativeOrNonFiniteFrequencies) {
    // Negative zero is included, so the check covers -0.0 as well as 0.0.
    for (double hz : {0.0, -1.0, -0.0, Nan, Inf, -Inf}) {
        SCOPED_TRACE(hz);
        EXPECT_TRUE(std::isnan(PlotGrid::gridPosition(hz)));
    }
}

TEST(PlotGrid, GridSizeAndTopFrequencyFromTheProperties) {
    // Only the two end codes of the grid size are checked.
    EXPECT_EQ(PlotGrid::gridPoints(0), 256);
    EXPECT_EQ(PlotGrid::gridPoints(4), 4096);
    EXPECT_DOUBLE_EQ(PlotGrid::topFrequency(0), 24000.0);
    EXPECT_DOUBLE_EQ(PlotGrid::topFrequency(1), 48000.0);
    EXPECT_DOUBLE_EQ(PlotGrid::topFrequency(2), 72000.0); // not 96000
}

TEST(PlotScale, LinearMappingBothWays) {
    const PlotScale s = editorScale();
    const struct {
        const char* name;
        double x, y;
        double px, py;
    } cases[] = {
        {"bottom left corner", 966.0, -18.0, 0.0, 263.0},
        {"top right corner", 3940.0, 18.0, 575.0, 0.0},
        {"middle", 2453.0, 0.0, 287.5, 131.5},
        {"outside the page", 10.0, 36.0, 575.0 * (10 - 966) / 2974.0, -131.5},
    };
    // In the middle case, (2453 - 966) / 2974 × 575 = 287.5, and 0 dB maps to 263 / 2 = 131.5. In
    // the outside case, 36 dB maps to 263 × (18 - 36) / 36 = -131.5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(s.screenX(c.x), c.px, 1e-9);
        EXPECT_NEAR(s.screenY(c.y), c.py, 1e-9);
        // PlotX/PlotY take control pixels: the page offset is added back.
        EXPECT_NEAR(s.plotX(c.px + s.left), c.x, 1e-9);
        EXPECT_NEAR(s.plotY(c.py + s.top), c.y, 1e-9);
    }
}

TEST(PlotScale, LogMappingTakesNonPositiveValuesAsATenthOfTheMinimum) {
    PlotScale s;
    s.xFormat = s.yFormat = TMyAxisFormat::Log;
    s.xMin = 10;
    s.xMax = 1000;
    s.yMin = 1;
    s.yMax = 100;
    s.width = 200;
    s.height = 100;
    // This must run before mapping because it fills the log limits. Example: x spans two decades
    // over 200 pixels, so 100 maps to 100. Zero and -5 are taken as 1, a tenth of xMin, one decade
    // below 10, which gives -100.
    s.calculateLogMaxMin();
    EXPECT_NEAR(s.screenX(100), 100.0, 1e-9);
    EXPECT_NEAR(s.screenX(0.0), s.screenX(1.0), 1e-9);
    EXPECT_NEAR(s.screenX(-5.0), -100.0, 1e-9);
    EXPECT_NEAR(s.screenY(10), 50.0, 1e-9);
    // With left and top at 0, pixel 100 reads back as 100 and pixel 50 as 10.
    EXPECT_NEAR(s.plotX(100.0), 100.0, 1e-9);
    EXPECT_NEAR(s.plotY(50.0), 10.0, 1e-9);
}

TEST(PlotScale, NonFiniteValuesAndEmptyPagesMapToNoPixel) {
    PlotScale s = editorScale();
    for (double v : {Nan, Inf, -Inf}) {
        EXPECT_TRUE(std::isnan(s.screenX(v)));
        EXPECT_TRUE(std::isnan(s.screenY(v)));
        EXPECT_FALSE(toPixel(v).has_value());
    }
    // A zero-sized page yields NaN in both directions instead of dividing by zero.
    s.width = s.height = 0;
    EXPECT_TRUE(std::isnan(s.screenX(1000)));
    EXPECT_TRUE(std::isnan(s.plotY(5)));
}

TEST(PlotScale, PixelsTruncateTowardZeroAndStayInRange) {
    EXPECT_EQ(*toPixel(12.9), 12);
    EXPECT_EQ(*toPixel(-12.9), -12);
    // Values far out of range are clamped to ±1000000 instead of overflowing the int.
    EXPECT_EQ(*toPixel(1e300), 1000000);
    EXPECT_EQ(*toPixel(-1e300), -1000000);
}

TEST(PlotScale, EqualLimitsAreMadeDistinct) {
    PlotScale lin;
    lin.yMin = lin.yMax = 5;
    lin.xMin = lin.xMax = -2;
    // With equal linear limits, the maximum becomes the minimum plus 1: 5 becomes 6, and -2
    // becomes -1. With equal log limits, it becomes the minimum times 10.
    lin.compareMaxMin();
    EXPECT_EQ(lin.yMax, 6);
    EXPECT_EQ(lin.xMax, -1);

    PlotScale log;
    log.xFormat = log.yFormat = TMyAxisFormat::Log;
    log.yMin = log.yMax = 5;
    log.compareMaxMin();
    EXPECT_EQ(log.yMax, 50);
}

TEST(PlotScale, LogLimitsRepairNonPositiveValues) {
    PlotScale s;
    s.xFormat = s.yFormat = TMyAxisFormat::Log;
    s.xMin = -3;
    s.xMax = 0;
    s.yMin = 0;
    s.yMax = -1;
    // Non-positive x limits become 1..10. The y limits of 0 and -1 become 0.1..10, so logYMin is
    // -1.
    s.calculateLogMaxMin();
    EXPECT_EQ(s.xMax, 10);
    EXPECT_EQ(s.xMin, 1);
    EXPECT_EQ(s.yMax, 10);
    EXPECT_DOUBLE_EQ(s.yMin, 0.1);
    EXPECT_DOUBLE_EQ(s.logYMin, -1.0);
}

} // namespace
