// The EQ window's edit paths, offscreen, against recording window services, in Out1 (whose
// band commit asks for its sum in the channel's colour) and Out3 (colour 0).
//   BM_EqBandEdit: one typed band value, from the Enter key through the commit (Q rule, band
//   curve, sum, markers, store, frame) and the window's own 1 ms pending-band timer to the
//   window painted (the plot and the edit box). Goal: 3 ms of CPU time.
//   BM_EqBandDragMove: one handled mouse move of a band drag, from the mouse event to the
//   frame handed to the link, the timer's redraw and the paint. Goal: 3 ms of CPU time, so a
//   drag at a 120 Hz pointer rate never falls behind.
// The CPU column is the main thread's time; the real time also holds the timer's 1 ms wait.
#include "bench/WidgetBenchMain.h"
#include "tests/FakeWindowServices.h"

#include "display/LMyFFTDrawPhase.h"
#include "editors/eq/EqWindow.h"
#include "platform/EditBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

void pressEnter(QWidget* box) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(box, &release);
}

// Runs the event loop until the pending-band timer has fired and the paints asked for have
// been done: what the program does after an edit until it is idle again. A window paints
// with the next display frame (16 ms here), so the loop runs a frame and more after the
// timer; waiting costs no CPU time.
void settle(EqEditorWindow& window) {
    constexpr int AfterTimerMs = 25;
    auto* timer = window.findChild<QTimer*>("tmMouseEqCurve");
    while (timer->isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QEventLoop loop;
    QTimer::singleShot(AfterTimerMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// Non-flat bands, as a user's EQ, loaded and shown.
template <class Window> void loadUserEq(FakeWindowServices& services, Window& window) {
    const int ch = window.Channel;
    for (int b = 0; b < 7; ++b)
        services.model->SetPeqBand(
            ch, b, {std::uint16_t(b % 2 ? 60 : 180), std::uint16_t(40 + 35 * b), 25, 0}, 0);
    window.show();
    window.LoadFromModel(services.model.get());
    QCoreApplication::processEvents();
}

template <class Window> void BM_EqBandEdit(benchmark::State& state) {
    FakeWindowServices services;
    Window window(*services.model, services.sink, services);
    loadUserEq(services, window);
    auto* gain = window.template findChild<EditBox*>("edPeqGain");
    int i = 0;
    for (auto _ : state) {
        gain->setText(++i % 2 ? "+3.5" : "-2.5");
        pressEnter(gain);
        settle(window);
        if (services.sink.sent.size() > 1000) services.sink.sent.clear();
    }
    if (services.sink.sent.empty()) state.SkipWithError("nothing sent");
}
BENCHMARK_TEMPLATE(BM_EqBandEdit, TfmPeqOut1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_EqBandEdit, TfmPeqOut3)->Unit(benchmark::kMillisecond);

void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

template <class Window> void BM_EqBandDragMove(benchmark::State& state) {
    FakeWindowServices services;
    Window window(*services.model, services.sink, services);
    loadUserEq(services, window);
    LMyFFTDrawPhase* plot = window.fftDraw();
    const QPoint marker = plot->PlotPageRect().topLeft() + plot->GetBlockPos(3);
    mouse(plot, QEvent::MouseButtonPress, marker, Qt::LeftButton);
    int i = 0;
    for (auto _ : state) {
        ++i;
        mouse(plot, QEvent::MouseMove, marker + QPoint(i % 40, -(i % 60)), Qt::LeftButton);
        settle(window);
        if (services.sink.sent.size() > 1000) services.sink.sent.clear();
    }
    mouse(plot, QEvent::MouseButtonRelease, marker, Qt::NoButton);
    if (window.DragBlock != -1 || services.sink.sent.empty()) state.SkipWithError("no drag");
}
BENCHMARK_TEMPLATE(BM_EqBandDragMove, TfmPeqOut1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_EqBandDragMove, TfmPeqOut3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runWidgetBenchmarks(argc, argv);
}
