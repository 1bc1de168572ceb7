/*
 * Renders the editor plot widget and checks pixels at the positions pixelX and pixelY map values
 * to. It covers grid lines and their colours, drawn curves, gaps at non-finite points and per-id
 * plot bookkeeping. It also covers clamped setters, log-axis repair, label and deferred redraws,
 * very small and hidden controls, and copying with AssignPlot. The fixture builds a fresh plot for
 * each test.
 */
#include "PlotTestUtil.h"

#include "display/LMyFFTDrawPhase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace PlotTest;

constexpr PlotColor CurveRed = 0x0000FF;

class PlotRender : public ::testing::Test {
protected:
    // Built anew for each test, so a setting changed in one test does not reach the next.
    std::unique_ptr<LMyFFTDrawPhase> plot = editorPlot();
};

TEST_F(PlotRender, EditorsPlotPageGeometry) {
    EXPECT_EQ(plot->PlotPageRect().top(), 10);
    // The top and right margins are fixed, while the left edge follows the y-label width, so the
    // width is only bounded from below.
    EXPECT_EQ(plot->PlotPageRect().left() + plot->GetPlotWidth(), 585);
    EXPECT_EQ(plot->GetPlotHeight(), plot->PlotPageRect().height());
    EXPECT_GT(plot->GetPlotWidth(), 400);
}

TEST_F(PlotRender, VerticalGridLinesLandOnTheirFrequenciesInTheirColours) {
    const QImage img = render(*plot);
    // Horizontal lines fall every 3 dB, so 1.5 sits between two of them and only vertical lines
    // colour this row.
    const int y = pixelY(*plot, 1.5); // between horizontal grid lines
    const struct {
        const char* name;
        double hz;
        PlotColor colour;
    } cases[] = {
        {"100 Hz decade", 100.0, EditorAxisColor},   {"1 kHz decade", 1000.0, EditorAxisColor},
        {"10 kHz decade", 10000.0, EditorAxisColor}, {"20 Hz", 20.0, EditorGridColor},
        {"200 Hz", 200.0, EditorGridColor},          {"30 kHz", 30000.0, EditorGridColor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int x = pixelX(*plot, c.hz);
        // Decade lines take the axis colour, and the other lines take the grid colour.
        EXPECT_EQ(plotPixel(*plot, img, x, y), rgb(c.colour));
        EXPECT_EQ(plotPixel(*plot, img, x + 2, y), rgb(PlotColors::Black))
            << "a line is one pixel wide";
    }
}

TEST_F(PlotRender, HorizontalGridLinesEveryThreeDecibels) {
    const QImage img = render(*plot);
    const int x = pixelX(*plot, 1500.0); // between vertical grid lines
    for (double v : {-15.0, -9.0, 3.0, 15.0}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(plotPixel(*plot, img, x, pixelY(*plot, v)), rgb(EditorGridColor));
    }
    // 0 dB carries the centred axis on top of its grid line.
    EXPECT_EQ(plotPixel(*plot, img, x, pixelY(*plot, 0.0)), rgb(EditorAxisColor));
    EXPECT_EQ(plotPixel(*plot, img, x, pixelY(*plot, 1.5)), rgb(PlotColors::Black));
}

// Seven lines spread evenly over -18 to 18 sit 36 / 8 = 4.5 apart, at 0, ±4.5, ±9 and ±13.5. -15
// lies between -13.5 and the edge, so it stays black.
TEST_F(PlotRender, PhaseDisplayGridEvery45Degrees) {
    plot->SetNumHorzGrid(7);
    plot->SetYLabel(QString::fromUtf8("\u00B0"));
    plot->SetYLabelScale(10);
    const QImage img = render(*plot);
    const int x = pixelX(*plot, 1500.0);
    for (double v : {-13.5, -4.5, 9.0}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(plotPixel(*plot, img, x, pixelY(*plot, v)), rgb(EditorGridColor));
    }
    EXPECT_EQ(plotPixel(*plot, img, x, pixelY(*plot, -15.0)), rgb(PlotColors::Black));
}

std::vector<double> flat(double v) {
    return std::vector<double>(PlotGrid::Points, v);
}

TEST_F(PlotRender, CurveIsDrawnAtItsMappedPixels) {
    const auto y = flat(7.5);
    plot->FFTDraw(y.data(), int(y.size()), 12, CurveRed, psLine);
    const QImage img = render(*plot);
    const int py = pixelY(*plot, 7.5);
    for (double hz : {30.0, 1500.0, 15000.0}) {
        SCOPED_TRACE(hz);
        EXPECT_EQ(plotPixel(*plot, img, pixelX(*plot, hz) + 1, py), rgb(CurveRed));
        // Four rows below the mapped row must not be red, which keeps the drawn line thin.
        EXPECT_NE(plotPixel(*plot, img, pixelX(*plot, hz) + 1, py + 4), rgb(CurveRed));
    }
}

// Points 2000 to 2300 become NaN, and points 3000 to 3030 alternate between +inf and -inf. Columns
// inside each run must stay free of red, while the columns on either side, at 1800, 2500 and 3200,
// still carry the curve.
TEST_F(PlotRender, NonFinitePointsAreNotDrawn) {
    auto y = flat(7.5);
    for (int i = 2000; i <= 2300; ++i)
        y[i] = std::numeric_limits<double>::quiet_NaN();
    for (int i = 3000; i <= 3030; ++i)
        y[i] = i % 2 ? std::numeric_limits<double>::infinity()
                     : -std::numeric_limits<double>::infinity();
    plot->FFTDraw(y.data(), int(y.size()), 12, CurveRed, psLine);
    const QImage img = render(*plot);
    // Scans the full plot height of one column, located through the plot's own position-to-pixel
    // mapping.
    auto redInColumn = [&](double position) {
        const int x = static_cast<int>(plot->ScreenX(position));
        for (int row = 0; row < plot->GetPlotHeight(); ++row)
            if (plotPixel(*plot, img, x, row) == rgb(CurveRed)) return true;
        return false;
    };
    EXPECT_FALSE(redInColumn(2150));
    EXPECT_FALSE(redInColumn(3015));
    EXPECT_TRUE(redInColumn(1800));
    EXPECT_TRUE(redInColumn(2500));
    EXPECT_TRUE(redInColumn(3200));
}

TEST_F(PlotRender, FFTDrawTwiceKeepsOnePlotAndTheFirstColour) {
    const auto y = flat(1.0);
    // FFTDraw returns false when it creates the plot and true when id 12 already exists. In the
    // second case the new colour and style are dropped.
    EXPECT_FALSE(plot->FFTDraw(y.data(), int(y.size()), 12, CurveRed, psLine));
    EXPECT_TRUE(plot->FFTDraw(y.data(), int(y.size()), 12, 0x00FF00, psSquares));
    PlotColor c = 0;
    TMyPlotStyle s = psSquares;
    ASSERT_TRUE(plot->GetPlotColor(c, 12));
    ASSERT_TRUE(plot->GetPlotStyle(s, 12));
    EXPECT_EQ(c, CurveRed);
    EXPECT_EQ(s, psLine);
    // The point count is available only for an existing id, and a removed id cannot be removed
    // twice.
    int n = 0;
    EXPECT_TRUE(plot->GetPlotNumPoints(n, 12));
    EXPECT_EQ(n, PlotGrid::Points);
    EXPECT_FALSE(plot->GetPlotNumPoints(n, 13));
    EXPECT_TRUE(plot->RemovePlot(12));
    EXPECT_FALSE(plot->RemovePlot(12));
}

// Point size stays within 1 to 10 and tick lengths within 0 and the control width. The grid count
// stays at or above 0, and YMax stays at least YMin + 1.
TEST_F(PlotRender, SettersClampTheirValues) {
    plot->SetPointSize(0);
    EXPECT_EQ(plot->PointSize(), 1);
    plot->SetPointSize(25);
    EXPECT_EQ(plot->PointSize(), 10);
    plot->SetHorzTickLength(10000);
    EXPECT_EQ(plot->HorzTickLength(), plot->width());
    plot->SetVertTickLength(-5);
    EXPECT_EQ(plot->VertTickLength(), 0);
    plot->SetNumHorzGrid(-2);
    EXPECT_EQ(plot->NumHorzGrid(), 0);
    plot->SetYMax(plot->YMin());
    EXPECT_EQ(plot->YMax(), plot->YMin() + 1);
    plot->SetYMax(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(plot->YMax(), plot->YMin() + 1) << "a non-finite limit is ignored";
}

TEST_F(PlotRender, LogAxisFormatRepairsLimits) {
    // A log axis cannot hold non-positive limits, so -5 to -1 is replaced by 1 to 10.
    plot->SetYMin(-5);
    plot->SetYMax(-1);
    plot->SetYAxisFormat(TMyAxisFormat::Log);
    EXPECT_EQ(plot->YMax(), 10);
    EXPECT_EQ(plot->YMin(), 1);
    const QImage img = render(*plot); // draws a log grid without trouble
    EXPECT_FALSE(img.isNull());
}

TEST_F(PlotRender, ChangingLabelPrecisionKeepsTheLabelShownAndRedrawsIt) {
    render(*plot);
    const QRect r = plot->PlotPageRect();
    // The strip under the plot page, down to the control's bottom edge, holds the x labels.
    const QRect labels(r.left(), r.bottom() + 1, r.width(), plot->height() - r.bottom() - 1);
    const QImage before = plot->grab(labels).toImage();
    plot->SetXLabelPrecision(1); // "20Hz" becomes "2E+0001Hz"
    EXPECT_TRUE(plot->ShowXLabel());
    const QImage after = plot->grab(labels).toImage();
    EXPECT_NE(before, after);
}

TEST_F(PlotRender, AutoRedrawOffLeavesThePageUntilTheNextPaint) {
    render(*plot);
    plot->SetAutoRedraw(false);
    plot->SetGridColor(0x00FF00);
    const int x = pixelX(*plot, 200.0), y = pixelY(*plot, 1.5);
    // Setting the alpha byte makes the raw page pixel comparable with rgb(). The page still holds
    // the old grid colour because the setter did not redraw.
    EXPECT_EQ(plot->PlotPageImage().pixel(x, y) | 0xFF000000u, rgb(EditorGridColor));
    // A paint the system asks for redraws everything with the new settings.
    const QImage img = render(*plot);
    EXPECT_EQ(plotPixel(*plot, img, x, y), rgb(0x00FF00));
    plot->SetGridColor(0x0000FF);
    plot->SetAutoRedraw(true); // turning it on redraws at once
    EXPECT_EQ(plot->PlotPageImage().pixel(x, y) | 0xFF000000u, rgb(0x0000FF));
}

TEST_F(PlotRender, SmallControlTurnsLabelsOff) {
    // Twenty pixels leave room only for the 10-pixel top margin and a 10-pixel plot page.
    plot->resize(595, 20);
    plot->SetShowPlotTitle(true);
    render(*plot);
    EXPECT_FALSE(plot->ShowXLabel());
    EXPECT_FALSE(plot->ShowPlotTitle());
    EXPECT_EQ(plot->GetPlotHeight(), 10);
    plot->resize(595, 4); // nothing fits: must not hang or crash
    render(*plot);
}

TEST_F(PlotRender, HiddenControlDrawsNothing) {
    plot->hide();
    const auto y = flat(7.5);
    // copy() detaches the snapshot from the page image, so any drawing into the page would show up
    // as a difference.
    const QImage before = plot->PlotPageImage().copy();
    plot->FFTDraw(y.data(), int(y.size()), 12, CurveRed, psLine);
    EXPECT_EQ(plot->PlotPageImage(), before);
}

TEST_F(PlotRender, AssignPlotCopiesCurvesAndProperties) {
    const auto y = flat(7.5);
    plot->FFTDraw(y.data(), int(y.size()), 12, CurveRed, psLine);
    LMyFFTDrawPhase copy;
    copy.resize(595, 301);
    copy.AssignPlot(*plot);
    // XMin 966 is the editor plot's lower position limit, carried over with the other properties.
    EXPECT_EQ(copy.XMin(), 966);
    EXPECT_EQ(copy.GridColor(), EditorGridColor);
    PlotColor c = 0;
    EXPECT_TRUE(copy.GetPlotColor(c, 12));
    EXPECT_EQ(c, CurveRed);
}

} // namespace
