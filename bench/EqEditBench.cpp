// The EQ window's edit paths, offscreen, against recording window services.
//   BM_EqBandEdit: one typed band value in an output window, from the Enter key through the
//   commit (Q rule, band curve, sum, markers, store, frame) to the plot redrawn by the
//   pending-band redraw and painted. Goal: under 4 ms.
#include "tests/FakeWindowServices.h"

#include "display/LMyFFTDrawPhase.h"
#include "editors/eq/EqWindow.h"
#include "platform/EditBox.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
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
    TfmPeqOut3 window;
    for (int b = 0; b < 7; ++b) // non-flat bands, as a user's EQ
        services.model->SetPeqBand(
            4, b, {std::uint16_t(b % 2 ? 60 : 180), std::uint16_t(40 + 35 * b), 25, 0}, 0);
    window.LoadFromModel(services.GetModel());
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

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
