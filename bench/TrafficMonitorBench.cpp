// The traffic monitor's cost per line as it fills up to its 100,000-line cap: the monitor
// is shown, lines arrive a few per turn of the event loop as a link makes them, and each
// turn adds them, selects the newest and, once per display frame, paints. Goal: under 50 us
// per line with its paint, flat. "paints" counts the list's paints per second of the run, so
// the figure shows that the paints are in it.
#include "dialogs/TfmHidData.h"
#include "dialogs/TrafficLineView.h"
#include "tests/NoServices.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

#include <benchmark/benchmark.h>

namespace {

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

const QString SampleLine = "COM R 10 02 01 00 40 44 10 03 00 00 00 00 00 00 00 00 00 00 ";

void addLines(TfmHidData& monitor, int count) {
    for (int i = 0; i < count; ++i)
        monitor.AddLine(SampleLine);
}

// The monitor shown and holding `filled` lines.
void fill(TfmHidData& monitor, int filled) {
    monitor.show();
    addLines(monitor, filled);
    QCoreApplication::processEvents();
}

// Adding: perTurn lines, then the turn's batch (insertion, selection of the newest line,
// scrolling to it); painting is left to the next benchmark.
void BM_TrafficMonitorAddLine(benchmark::State& state) {
    const int perTurn = int(state.range(1));
    TfmHidData monitor{NoServices::dialog()};
    fill(monitor, int(state.range(0)));
    for (auto _ : state) {
        addLines(monitor, perTurn);
        QCoreApplication::sendPostedEvents(&monitor, QEvent::MetaCall);
    }
    state.SetItemsProcessed(state.iterations() * perTurn); // 1 / items_per_second: per line
}
BENCHMARK(BM_TrafficMonitorAddLine)
    ->ArgsProduct({{0, 10000, 50000, 99000, 100000}, {1, 20}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// Whole turns of the event loop as fast as they come: the lines added, and the list painted
// once per display frame.
void BM_TrafficMonitorTurnWithPaint(benchmark::State& state) {
    const int perTurn = int(state.range(1));
    TfmHidData monitor{NoServices::dialog()};
    fill(monitor, int(state.range(0)));
    PaintCounter counter(monitor.hbHidData->viewport());
    for (auto _ : state) {
        addLines(monitor, perTurn);
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * perTurn);
    state.counters["paints"] = benchmark::Counter(counter.paints, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TrafficMonitorTurnWithPaint)
    ->ArgsProduct({{0, 100000}, {1, 20}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
