#pragma once
#include "display/LMyFFTDrawPhase.h"
#include "display/PlotGrid.h"

#include <QImage>

#include <cmath>
#include <memory>

// Helpers shared by the plot tests: a plot set up as the EQ editors' form layout sets it,
// and pixel access in plot-page coordinates.
namespace PlotTest {

constexpr PlotColor EditorAxisColor = 0x585858;
constexpr PlotColor EditorGridColor = 0x2C2C2C;

inline PlotFont tahoma(PlotColor c) {
    PlotFont f;
    f.font = QFont("Tahoma");
    f.font.setPixelSize(11);
    f.color = c;
    return f;
}

inline std::unique_ptr<LMyFFTDrawPhase> editorPlot() {
    auto plot = std::make_unique<LMyFFTDrawPhase>();
    plot->resize(595, 301);
    plot->FFTNuimber = n4096;
    plot->SampleRate = n96000;
    plot->SetAxisColor(EditorAxisColor);
    plot->SetYAutoScale(false);
    plot->SetXAutoScale(false);
    plot->SetYLabelScale(1.0);
    plot->SetYMax(18.0);
    plot->SetYMin(-18.0);
    plot->SetXMax(3940.0);
    plot->SetXMin(966.0);
    plot->SetYLabelPrecision(5);
    plot->SetVertTickLength(0);
    plot->SetHorzTickLength(0);
    plot->SetNumVertGrid(10);
    plot->SetNumHorzGrid(11);
    plot->SetGridColor(EditorGridColor);
    plot->SetYTitle(QString::fromUtf8("\u00B0"));
    plot->SetPlotTitleFont(tahoma(PlotColors::Lime));
    plot->SetAxisTitleFont(tahoma(PlotColors::Lime));
    plot->SetAxisLabelFont(tahoma(PlotColors::ActiveBorder));
    plot->SetMouseCoordFont(tahoma(PlotColors::Lime));
    return plot;
}

// The whole control as the screen would show it.
inline QImage render(LMyFFTDrawPhase& plot) {
    return plot.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline QRgb rgb(PlotColor c) {
    return toQColor(c).rgb() | 0xFF000000u;
}

// Pixel (x, y) of the plot page inside a full render of the control.
inline QRgb plotPixel(LMyFFTDrawPhase& plot, const QImage& img, int x, int y) {
    const QRect r = plot.PlotPageRect();
    return img.pixel(r.left() + x, r.top() + y) | 0xFF000000u;
}

// The plot-page pixel of a frequency (Hz) and a value.
inline int pixelX(const LMyFFTDrawPhase& plot, double hz) {
    return static_cast<int>(plot.ScreenX(PlotGrid::gridPosition(hz)));
}
inline int pixelY(const LMyFFTDrawPhase& plot, double v) {
    return static_cast<int>(plot.ScreenY(v));
}

// How many pixels of a rectangle (plot-page coordinates) have exactly the colour.
inline int countColour(const QImage& page, const QRect& r, QRgb colour) {
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(page.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(page.width() - 1, r.right()); ++x)
            if ((page.pixel(x, y) | 0xFF000000u) == (colour | 0xFF000000u)) ++n;
    return n;
}

} // namespace PlotTest
