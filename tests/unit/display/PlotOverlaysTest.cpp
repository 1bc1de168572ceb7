/*
 * Tests the overlays the phase plot draws over its curves: band markers with numbers, handle
 * markers with tags, parameter texts, the translucent band fill, free text and a marker line. Each
 * test draws into an editor-configured plot and inspects one of three images. PlotPageImage shows
 * what a call drew at once. ComposedPlotPage shows the page with its kept overlays repainted. A
 * full render, read through plotPixel, shows the screen. Text is detected, not read, by counting
 * bright or exact-colour pixels in rectangles placed relative to a marker's position.
 */
#include "PlotTestUtil.h"

#include "display/LMyFFTDrawPhase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace PlotTest;

// These colours are passed straight to DrawBlock and checked only through rgb(), so the checks
// hold whatever channel order PlotColor uses.
constexpr PlotColor MarkerRed = 0x0000FF;
constexpr PlotColor MarkerAqua = 0xFFFF00;

class PlotOverlays : public ::testing::Test {
protected:
    void SetUp() override { render(*plot); }
    std::unique_ptr<LMyFFTDrawPhase> plot = editorPlot();
    // The grid position of 1 kHz, about 2624.94 on the 0..4096 grid.
    double x1k = PlotGrid::gridPosition(1000.0);
};

// Number of pixels brighter than the plot's grid in a rectangle of an image.
int brightPixels(const QImage& img, const QRect& r) {
    // The rectangle is clamped to the image, so rectangles that stick out past the page are
    // allowed. The threshold of 160 skips the editor grid and axis colours, whose grey levels are
    // 44 and 88, and counts white text.
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x)
            if (qGray(img.pixel(x, y)) > 160) ++n;
    return n;
}

TEST_F(PlotOverlays, MarkerLandsOnItsMappedPixelWithItsNumberAbove) {
    // The arguments are y 6 dB, x at 1 kHz, index 0, not hidden, kind 1. Kind 1 shows a number,
    // and index 0 is shown as "1".
    plot->DrawBlock(6.0, x1k, MarkerRed, 0, false, 1);
    const QPoint pos = plot->GetBlockPos(0);
    // GetBlockPos is the mapped screen position truncated to whole pixels.
    EXPECT_EQ(pos,
              QPoint(static_cast<int>(plot->ScreenX(x1k)), static_cast<int>(plot->ScreenY(6.0))));
    const QImage page = plot->ComposedPlotPage();
    // OR-ing in 0xFF000000 ignores alpha. The offsets -3 and +2 lie inside the marker on its row.
    EXPECT_EQ(page.pixel(pos.x() - 3, pos.y()) | 0xFF000000u, rgb(MarkerRed));
    EXPECT_EQ(page.pixel(pos.x() + 2, pos.y()) | 0xFF000000u, rgb(MarkerRed));
    // The number "1" in white above the marker, nothing white below it.
    EXPECT_GT(brightPixels(page, QRect(pos.x() - 3, pos.y() - 23, 12, 16)), 3);
    EXPECT_EQ(brightPixels(page, QRect(pos.x() - 3, pos.y() + 6, 12, 16)), 0);
    // The screen shows the same as the composed page.
    const QImage img = render(*plot);
    EXPECT_EQ(plotPixel(*plot, img, pos.x() - 3, pos.y()), rgb(MarkerRed));
}

TEST_F(PlotOverlays, MarkerFollowsTheLimits) {
    // Kind 0 at y 0. Lowering YMin to -36 moves the 0 line on screen but not the x position.
    plot->DrawBlock(0.0, x1k, MarkerRed, 3, false, 0);
    const QPoint before = plot->GetBlockPos(3);
    plot->SetYMin(-36.0);
    render(*plot);
    const QImage page = plot->ComposedPlotPage();
    const QPoint after = plot->GetBlockPos(3);
    EXPECT_EQ(after.x(), before.x());
    // After a render, the position follows the new limits instead of the pixel where the marker
    // was first drawn.
    EXPECT_EQ(after.y(), static_cast<int>(plot->ScreenY(0.0)));
    EXPECT_NE(after.y(), before.y());
    EXPECT_EQ(page.pixel(after.x() - 3, after.y()) | 0xFF000000u, rgb(MarkerRed));
}

TEST_F(PlotOverlays, HiddenMarkerIsDrawnOnceAndNotRepainted) {
    // A hidden marker is painted into the page at once but not kept. Once DrawPlotsAndLabels
    // clears the page, the composed page no longer shows it.
    plot->DrawBlock(6.0, x1k, MarkerAqua, 5, true, 0);
    const QPoint pos = plot->GetBlockPos(5);
    EXPECT_EQ(plot->PlotPageImage().pixel(pos.x() - 3, pos.y()) | 0xFF000000u, rgb(MarkerAqua));
    plot->DrawPlotsAndLabels(); // clears the plot page
    EXPECT_NE(plot->ComposedPlotPage().pixel(pos.x() - 3, pos.y()) | 0xFF000000u, rgb(MarkerAqua));
}

TEST_F(PlotOverlays, HandleMarkersShowTagsAndNoNumber) {
    // Kind 3 at 100 Hz gets a text tag above it instead of a number.
    plot->DrawBlock(0.0, PlotGrid::gridPosition(100.0), MarkerRed, 10, false, 3);
    const QPoint pos = plot->GetBlockPos(10);
    const QImage page = plot->ComposedPlotPage();
    EXPECT_GT(brightPixels(page, QRect(pos.x() - 8, pos.y() - 20, 24, 12)), 3); // "HPF"
    EXPECT_EQ(page.pixel(pos.x() - 3, pos.y()) | 0xFF000000u, rgb(MarkerRed));
}

TEST_F(PlotOverlays, MarkerWithoutAFinitePositionIsSkipped) {
    // A NaN value leaves the block without a position, reported as x below -1000. Composing and
    // rendering then run with that block present.
    plot->DrawBlock(std::numeric_limits<double>::quiet_NaN(), PlotGrid::gridPosition(0.0),
                    MarkerRed, 2, false, 1);
    EXPECT_LT(plot->GetBlockPos(2).x(), -1000);
    plot->ComposedPlotPage();
    render(*plot);
    plot->DrawBlock(0, 0, MarkerRed, 50, false, 1); // out of range: ignored
    // A negative index is ignored, like index 50 in the line above.
    plot->SetBlockParameter(-1, 1, 1, 1, 1);
    EXPECT_LT(plot->GetBlockPos(50).x(), -1000);
}

TEST_F(PlotOverlays, ParameterDisplayWritesTextsOfOtherBandsOnly) {
    // Band 0 cuts 6 dB at 200 Hz and band 1 boosts 6 dB at 5 kHz. With parameter display still
    // off, nothing white may appear above band 0.
    plot->DrawBlock(-6.0, PlotGrid::gridPosition(200.0), MarkerRed, 0, false, 1);
    plot->SetBlockParameter(0, 200.0, -6.0, 1.0, 1);
    plot->DrawBlock(6.0, PlotGrid::gridPosition(5000.0), MarkerAqua, 1, false, 1);
    plot->SetBlockParameter(1, 5000.0, 6.0, 1.0, 1);
    plot->DrawPlotsAndLabels(); // start from a clean page
    const QPoint p0 = plot->GetBlockPos(0), p1 = plot->GetBlockPos(1);
    // The upper rectangle covers y-69..y-30 above the cut band. The lower one covers y+20..y+59
    // below the boost band.
    const QRect above0(p0.x() - 20, p0.y() - 69, 60, 40); // cut band: texts above
    const QRect below1(p1.x() - 20, p1.y() + 20, 60, 40); // boost band: texts below
    EXPECT_EQ(brightPixels(plot->ComposedPlotPage(), above0), 0);

    plot->SetParameterDisplay(true);
    // Band 1 is the one in the parameter box: it keeps the box's texts only.
    plot->DrawParam(0, 6.0, PlotGrid::gridPosition(5000.0), 5000.0f, 1.0, PlotColors::Yellow);
    plot->DrawPlotsAndLabels();
    const QImage page = plot->ComposedPlotPage();
    EXPECT_GT(brightPixels(page, above0), 10);
    EXPECT_EQ(brightPixels(page, below1), 0)
        << "the box band has no white texts and curve display is off";
}

// Builds a bell in grid index, centred at 2625 (about 1 kHz) with width 120. It equals gainDb at
// the centre and gainDb/e at ±120; for 12 dB that is about 4.4 dB at index 2745.
std::vector<double> bell(double gainDb) {
    std::vector<double> v(PlotGrid::Points);
    for (int i = 0; i < PlotGrid::Points; ++i)
        v[i] = gainDb * std::exp(-std::pow((i - 2625) / 120.0, 2));
    return v;
}

TEST_F(PlotOverlays, BandFillIsTranslucentAndDoesNotThickenWithCopies) {
    const auto values = bell(12.0);
    // DrawParam chooses the band, DrawCurveFill hands over the values, and SetCurveDisplay turns
    // the fill on.
    plot->DrawParam(0, 12.0, x1k, 1000.0f, 1.0, PlotColors::Yellow);
    plot->DrawCurveFill(0, values.data(), int(values.size()));
    plot->SetCurveDisplay(true);
    plot->DrawPlotsAndLabels(); // fresh page: only the repaint carries the fill
    // On a log grid of 4096 points from 1 Hz to 48 kHz, 1100 Hz lies about 36 points right of the
    // peak, where the bell is about 11 dB. So 4.5 dB is inside the fill and -4.5 dB is below it.
    const int x = pixelX(*plot, 1100.0), inside = pixelY(*plot, 4.5), outside = pixelY(*plot, -4.5);
    const QImage first = render(*plot);
    const QRgb in = plotPixel(*plot, first, x, inside);
    EXPECT_NE(in, rgb(PlotColors::Black));
    // A grey level below 60 means the pixel is a faint tint over black, not solid fill colour.
    EXPECT_LT(qGray(in), 60) << "the fill is translucent";
    EXPECT_EQ(plotPixel(*plot, first, x, outside), rgb(PlotColors::Black));
    // Five extra page updates must leave the same pixel, so the fill is redrawn from scratch, not
    // layered.
    for (int i = 0; i < 5; ++i)
        plot->UpdateCurvePage();
    plot->repaint();
    const QImage later = plot->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(plotPixel(*plot, later, x, inside), in);
    EXPECT_EQ(plot->ComposedPlotPage(), plot->ComposedPlotPage());

    plot->SetCurveDisplay(false);
    // Turning curve display off removes the fill from the next composed page.
    EXPECT_EQ(plot->ComposedPlotPage().pixel(x, inside) | 0xFF000000u, rgb(PlotColors::Black));
}

// Non-finite values are left out of the fill: the finite stretches are drawn as for a clean
// curve, and no left-out point reaches beyond the curve's own range (an infinity drawn
// as a clamped pixel would spike to the plot's edge). Too many values are cut to what
// the fill holds; no values draw nothing.
TEST_F(PlotOverlays, BandFillWithNonFiniteValuesDrawsWithoutThem) {
    const auto clean = bell(12.0); // 0 dB on the flanks, 12 dB at index 2625
    auto broken = clean;
    for (int i = 2500; i <= 2540; ++i) // the left flank, from 1.8 dB to 7.3 dB
        broken[i] = std::numeric_limits<double>::quiet_NaN();
    broken[2720] = std::numeric_limits<double>::infinity(); // the right flank, near 6.4 dB
    broken[100] = -std::numeric_limits<double>::infinity();
    // Each call builds a fresh plot, so the clean and broken pages differ only by their values.
    const auto filled = [&](const std::vector<double>& values) {
        auto p = editorPlot();
        render(*p);
        p->DrawParam(0, 12.0, x1k, 1000.0f, 1.0, PlotColors::Yellow);
        p->DrawCurveFill(0, values.data(), int(values.size()));
        return p->ComposedPlotPage();
    };
    const QImage cleanPage = filled(clean), page = filled(broken);

    // The fixture's plot has the same size and limits as the pages built in filled, so its mapping
    // applies to them.
    const int peakX = static_cast<int>(plot->ScreenX(2625.0));
    const int insideY = static_cast<int>(plot->ScreenY(9.5));
    EXPECT_NE(page.pixel(peakX, insideY) | 0xFF000000u, rgb(PlotColors::Black))
        << "the stretch between the left-out points is filled";
    EXPECT_EQ(page.pixel(peakX, insideY), cleanPage.pixel(peakX, insideY));
    // The rows from 13 dB down to -1 dB hold the curve's 0..12 dB range with a margin. Outside
    // them, the two pages must match exactly.
    const int top = static_cast<int>(plot->ScreenY(13.0)),
              foot = static_cast<int>(plot->ScreenY(-1.0));
    // Screen y grows downward, so 13 dB must map above -1 dB.
    ASSERT_LT(top, foot);
    int outside = 0;
    for (int y = 0; y < page.height(); ++y) {
        if (y >= top && y <= foot) continue;
        for (int x = 0; x < page.width(); ++x)
            if (page.pixel(x, y) != cleanPage.pixel(x, y)) ++outside;
    }
    EXPECT_EQ(outside, 0) << "pixels beyond the curve's range differ from the clean fill's";

    // 100000 values from a buffer of 4096: only the first 4096 are read (ASan watches).
    auto cut = editorPlot(), exact = editorPlot();
    render(*cut);
    render(*exact);
    cut->DrawCurveFill(0, clean.data(), 100000);
    exact->DrawCurveFill(0, clean.data(), int(clean.size()));
    EXPECT_EQ(cut->ComposedPlotPage(), exact->ComposedPlotPage());
    const QImage before = plot->ComposedPlotPage();
    // A null pointer with a non-zero count must leave the page as it was.
    plot->DrawCurveFill(0, nullptr, 10);
    EXPECT_EQ(plot->ComposedPlotPage(), before) << "no values draw nothing";
}

TEST_F(PlotOverlays, FreeTextIsDrawnAndAnEmptyTextRemovesIt) {
    const int w = plot->GetPlotWidth(), h = plot->GetPlotHeight();
    // The area has DrawTextA's anchor as its top-left corner and is 360 by 120 pixels, enough for
    // the 60-size text.
    const QRect area(w / 2 - 180, h / 2 - 60, 360, 120);
    plot->DrawTextA(w / 2 - 180, h / 2 - 60, 60, PlotColors::White, "Times New Roman", "BYPASS");
    // The text appears in the page image immediately, survives DrawPlotsAndLabels, and is gone
    // after an empty string is drawn.
    EXPECT_GT(countColour(plot->PlotPageImage(), area, rgb(PlotColors::White)), 50)
        << "drawn at once";
    plot->DrawPlotsAndLabels();
    EXPECT_GT(countColour(plot->ComposedPlotPage(), area, rgb(PlotColors::White)), 50)
        << "repainted";
    plot->DrawTextA(w / 2 - 180, h / 2 - 60, 60, PlotColors::White, "Times New Roman", "");
    plot->DrawPlotsAndLabels();
    EXPECT_EQ(countColour(plot->ComposedPlotPage(), area, rgb(PlotColors::White)), 0);
}

TEST_F(PlotOverlays, MarkerLineIsRedWhateverTheColour) {
    // The green colour argument must be ignored. The column at the line's x is checked over the
    // full plot height.
    plot->DrawLine(x1k, 0x00FF00, true);
    const int x = static_cast<int>(plot->ScreenX(x1k));
    const QImage page = plot->ComposedPlotPage();
    EXPECT_GT(countColour(page, QRect(x, 0, 1, plot->GetPlotHeight()), rgb(PlotColors::Red)), 20);
    EXPECT_EQ(countColour(page, QRect(x, 0, 1, plot->GetPlotHeight()), rgb(0x00FF00)), 0);
}

} // namespace
