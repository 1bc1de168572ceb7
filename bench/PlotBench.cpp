// A full redraw of one EQ window's response plot, offscreen: seven band curves, both
// crossover sides and the sum, nine markers with parameter texts, the band fill, then the
// copy to the screen. Goal: under 4 ms per redraw.
#include "bench/WidgetBenchMain.h"
#include "display/LMyFFTDrawPhase.h"
#include "display/PlotGrid.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <clocale>
#include <cmath>
#include <vector>

namespace {

constexpr int N = PlotGrid::Points;
constexpr PlotColor BandColours[7] = {0x0000FF, 0x00FFFF, 0xFF00FF, 0xFFFF00,
                                      0x00FF00, 0xFF0000, 0xF0CAA6};

std::vector<double> bell(double gain, double centre, double width) {
    std::vector<double> v(N);
    for (int i = 0; i < N; ++i)
        v[i] = gain * std::exp(-std::pow((i - centre) / width, 2));
    return v;
}

std::vector<double> slope(double corner, double dbPerPosition, bool highPass) {
    std::vector<double> v(N);
    for (int i = 0; i < N; ++i) {
        const double d = highPass ? corner - i : i - corner;
        v[i] = d > 0 ? -d * dbPerPosition : 0.0;
    }
    return v;
}

PlotFont tahoma(PlotColor c) {
    PlotFont f;
    f.font = QFont("Tahoma");
    f.font.setPixelSize(11);
    f.color = c;
    return f;
}

struct EqPlot {
    LMyFFTDrawPhase plot;
    std::vector<std::vector<double>> bands;
    std::vector<double> hp = slope(1200, 0.05, true), lp = slope(3700, 0.05, false);
    std::vector<double> sum = std::vector<double>(N, 0.0);

    EqPlot() {
        plot.resize(595, 301);
        plot.FFTNuimber = n4096;
        plot.SampleRate = n96000;
        plot.SetAutoRedraw(false);
        plot.SetAxisColor(0x585858);
        plot.SetGridColor(0x2C2C2C);
        plot.SetYAutoScale(false);
        plot.SetXAutoScale(false);
        plot.SetXYMinMax(966, 3940, -18, 18);
        plot.SetAxisLabelFont(tahoma(PlotColors::ActiveBorder));
        plot.SetMouseCoordFont(tahoma(PlotColors::Lime));
        plot.SetAutoRedraw(true);
        for (int b = 0; b < 7; ++b)
            bands.push_back(bell(b % 2 ? -6.0 : 6.0, 1400 + b * 350, 90 + 10 * b));
        for (int i = 0; i < N; ++i) {
            double s = hp[i] + lp[i];
            for (const auto& band : bands)
                s += band[i];
            sum[i] = s;
        }
        plot.DrawTextA(plot.GetPlotWidth() / 2 - 180, plot.GetPlotHeight() / 2 - 60, 60,
                       PlotColors::ButtonFace, "Times New Roman", "");
        plot.SetParameterDisplay(true);
    }

    void addCurves() {
        plot.SetAutoRedraw(false);
        for (int b = 0; b < 7; ++b)
            plot.FFTDraw(bands[b].data(), N, b, BandColours[b], psLine);
        plot.FFTDraw(hp.data(), N, 10, 0x808080, psLine);
        plot.FFTDraw(lp.data(), N, 11, 0x808080, psLine);
        plot.FFTDraw(sum.data(), N, 12, 0x800080, psLine);
        plot.SetAutoRedraw(true);
    }

    // Every page drawn again with the ten curves, then the markers and the highlighted band
    // as an editor places them, and the copy of the plot page.
    void redraw() {
        plot.Redraw();
        for (int b = 0; b < 7; ++b) {
            const double x = 1400 + b * 350;
            plot.DrawBlock(b % 2 ? -6.0 : 6.0, x, BandColours[b], b, false, 1);
            plot.SetBlockParameter(b, PlotGrid::frequencyAt(x), b % 2 ? -6.0 : 6.0, 1.0, 1);
        }
        plot.DrawBlock(0, 1200, 0x808080, 10, false, 3);
        plot.DrawBlock(0, 3700, 0x808080, 11, false, 2);
        plot.DrawParam(0, 6.0, 1400, float(PlotGrid::frequencyAt(1400)), 1.0, PlotColors::Yellow);
        plot.DrawCurveFill(0, bands[0].data(), N);
        plot.SetCurveDisplay(true);
        plot.UpdateCurvePage();
    }
};

void BM_EqPlotFullRedraw(benchmark::State& state) {
    EqPlot eq;
    eq.addCurves();
    QImage screen(595, 301, QImage::Format_RGB32);
    for (auto _ : state) {
        eq.redraw();
        eq.plot.render(&screen); // the copy of the pages with their overlays to the screen
        benchmark::DoNotOptimize(screen.constBits());
    }
}
BENCHMARK(BM_EqPlotFullRedraw)->Unit(benchmark::kMillisecond);

// A drag step as the editors do it: the sum curve replaced (which redraws the plot page with
// all ten curves), the band's marker and fill, and the copy.
void BM_EqPlotDragStep(benchmark::State& state) {
    EqPlot eq;
    eq.addCurves();
    eq.redraw();
    QImage screen(595, 301, QImage::Format_RGB32);
    for (auto _ : state) {
        eq.plot.FFTDraw(eq.sum.data(), N, 12, 0x800080, psLine);
        eq.plot.DrawBlock(6.0, 1400, BandColours[0], 0, false, 1);
        eq.plot.DrawParam(0, 6.0, 1400, 1000.0f, 1.0, PlotColors::Yellow);
        eq.plot.DrawCurveFill(0, eq.bands[0].data(), N);
        eq.plot.UpdateCurvePage();
        eq.plot.render(&screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
}
BENCHMARK(BM_EqPlotDragStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runWidgetBenchmarks(argc, argv);
}
