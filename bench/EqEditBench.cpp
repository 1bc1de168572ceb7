// The EQ window's edit paths, offscreen, against recording window services.
//   BM_EqBandEdit: one typed band value in an output window, from the Enter key through the
//   commit (Q rule, band curve, sum, markers, store, frame) to the plot redrawn by the
//   pending-band redraw and painted. Goal: under 4 ms.
//   BM_EqBandDragMove: one handled mouse move of a band drag, from the mouse event to the
//   frame handed to the link and the plot redrawn and painted. Goal: under 4 ms, so a drag
//   at a 120 Hz pointer rate never falls behind.
#include "bench/WidgetBenchMain.h"
#include "tests/FakeWindowServices.h"

#include "display/LMyFFTDrawPhase.h"
#include "editors/eq/EqWindow.h"
#include "platform/EditBox.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <benchmark/benchmark.h>

#include <clocale>

namespace {

void pressEnter(QWidget* box) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(box, &release);
}

void BM_EqBandEdit(benchmark::State& state) {
    FakeWindowServices services;
    TfmPeqOut3 window(*services.model, services.sink, services);
    for (int b = 0; b < 7; ++b) // non-flat bands, as a user's EQ
        services.model->SetPeqBand(
            4, b, {std::uint16_t(b % 2 ? 60 : 180), std::uint16_t(40 + 35 * b), 25, 0}, 0);
    window.LoadFromModel(services.model.get());
    window.show();
    auto* gain = window.findChild<EditBox*>("edPeqGain");
    QImage screen(window.fftDraw()->size(), QImage::Format_RGB32);
    int i = 0;
    for (auto _ : state) {
        gain->setText(++i % 2 ? "+3.5" : "-2.5");
        pressEnter(gain);
        window.tmMouseEqCurveTimer(); // the pending redraw the 1 ms timer runs
        window.fftDraw()->render(&screen);
        benchmark::DoNotOptimize(screen.constBits());
        if (services.sink.sent.size() > 1000) services.sink.sent.clear();
    }
}
BENCHMARK(BM_EqBandEdit)->Unit(benchmark::kMillisecond);

void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void BM_EqBandDragMove(benchmark::State& state) {
    FakeWindowServices services;
    TfmPeqOut3 window(*services.model, services.sink, services);
    window.LoadFromModel(services.model.get());
    window.show();
    QApplication::processEvents();
    LMyFFTDrawPhase* plot = window.fftDraw();
    const QPoint marker = plot->PlotPageRect().topLeft() + plot->GetBlockPos(3);
    mouse(plot, QEvent::MouseButtonPress, marker, Qt::LeftButton);
    QImage screen(plot->size(), QImage::Format_RGB32);
    int i = 0;
    for (auto _ : state) {
        ++i;
        mouse(plot, QEvent::MouseMove, marker + QPoint(i % 40, -(i % 60)), Qt::LeftButton);
        window.tmMouseEqCurveTimer(); // the pending redraw the 1 ms timer runs
        plot->render(&screen);
        benchmark::DoNotOptimize(screen.constBits());
        if (services.sink.sent.size() > 1000) services.sink.sent.clear();
    }
    mouse(plot, QEvent::MouseButtonRelease, marker, Qt::NoButton);
    if (window.DragBlock != -1 || services.sink.sent.empty()) state.SkipWithError("no drag");
}
BENCHMARK(BM_EqBandDragMove)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runWidgetBenchmarks(argc, argv);
}
