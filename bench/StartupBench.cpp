// The program's start: the time from exec to the main window shown and painted, and the
// resident memory (VmRSS) at that moment, with every form built as the program builds them.
// Goals: 150 ms and 64 MB.
//   BM_AllEditorsOpen: the resident memory after the start with all 8 EQ, 2 gate and 6
//   compressor windows shown and painted (counter VmRSS_MB; the time is the whole run).
//   Goal: 80 MB.
//   BM_EqWindowFirstShow: after the start, each EQ window's first show as the user opens it,
//   from the click on its block-diagram caption to its plot's first paint on the screen, in
//   every start's order Out1, Out2, Out3, Out4, Out5, Out6, InA, InB. Counters: the median,
//   90th percentile and worst of all shows, and the median of each start's first window
//   (the time is that median). Goal: one display frame, 12 ms median and 16 ms at the 90th
//   percentile, the first window of a start included. The same counters with cpu_ give the
//   main thread's CPU time in those spans, which a busy machine does not stretch.
//
// Run it inside a private network namespace (the main window broadcasts discovery and tries
// the default device address as it starts), from a Release build:
//
//   unshare -rn sh -c 'ip link set lo up && exec "$@"' isolated build/release/bench_StartupBench
//
// It runs offscreen; to measure under an X server (Xvfb, say) instead, give DISPLAY and
// QT_QPA_PLATFORM=xcb.
//
// The program has no switch or variable that would tell it is being measured, and offscreen
// nothing outside the process shows when its window appears. So each run is a fresh process:
// the benchmark runs itself again (exec of /proc/self/exe) in child mode, which does what the
// program's main does up to the event loop (the application object, CreateForms, show),
// waits until the main window is exposed and painted, and writes the
// monotonic time and its VmRSS into a pipe. The time counts from just before the exec, so
// loading the program and its libraries is included. The child then ends at once.
#include "app/Startup.h"
#include "app/TfmMain.h"
#include "display/LMyFFTDrawPhase.h"
#include "editors/dynamics/CompWindow.h"
#include "editors/dynamics/GateWindow.h"
#include "editors/eq/EqWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* ChildFlag = "--startup-child";
constexpr const char* AllOpenFlag = "--all-editors-child";
constexpr const char* EqShowFlag = "--eq-show-child";
constexpr int ExposeWaitMs = 10;                   // one wait for the window system
constexpr long long ExposeLimitNs = 10000000000LL; // 10 s: the window never mapped
// The program's timers (the first connect attempt, the splash) are held back while the
// windows map and paint: they would open the connect dialogs before the report.
constexpr auto ChildEvents = QEventLoop::X11ExcludeTimers | QEventLoop::ExcludeUserInputEvents;

struct ChildReport {
    long long shownNs = 0; // CLOCK_MONOTONIC when the main window was shown and painted
    long long rssKb = 0;   // VmRSS then
};

long long monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

long long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

// Runs the events until the window is exposed; the child ends with 2 past the deadline.
void waitExposed(QWidget& w, long long deadline) {
    while (!w.windowHandle() || !w.windowHandle()->isExposed()) {
        if (monotonicNs() > deadline) _exit(2);
        QCoreApplication::processEvents(ChildEvents, ExposeWaitMs);
    }
}

// Shows the editor windows a user can have open at once and waits until each is exposed.
void openAllEditors(long long deadline) {
    std::vector<EditorWindow*> windows;
    for (int ch = 0; ch < 8; ++ch) {
        windows.push_back(EqWindowFor(ch));
        if (ch < 2) windows.push_back(GateWindowFor(ch));
        if (ch >= 2) windows.push_back(CompWindowFor(ch));
    }
    for (EditorWindow* w : windows)
        if (w) w->Show();
    for (EditorWindow* w : windows)
        if (w) waitExposed(*w, deadline);
    QCoreApplication::processEvents(ChildEvents); // their first paints
}

// The EQ windows in the order each start opens them, by their block-diagram captions.
constexpr std::array<std::pair<const char*, int>, 8> EqCaptions{{
    {"lbMatrixPeqOut1", 2},
    {"lbMatrixPeqOut2", 3},
    {"lbMatrixPeqOut3", 4},
    {"lbMatrixPeqOut4", 5},
    {"lbMatrixPeqOut5", 6},
    {"lbMatrixPeqOut6", 7},
    {"lbMatrixPeqInA", 0},
    {"lbMatrixPeqInB", 1},
}};

struct EqShowReport {
    std::array<long long, EqCaptions.size()> showNs{}; // click to the plot's first paint
    std::array<long long, EqCaptions.size()> cpuNs{};  // the main thread's CPU time in it
};

long long threadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void click(QWidget& w) {
    const QPointF at(w.width() / 2.0, w.height() / 2.0);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, w.mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    }
}

// Opens each EQ window as the user does and times its first show; false when one failed.
bool showEqWindows(TfmMain& main, long long deadline, EqShowReport& report) {
    for (std::size_t i = 0; i < EqCaptions.size(); ++i) {
        QLabel* caption = main.label(EqCaptions[i].first);
        EqEditorWindow* window = EqWindowFor(EqCaptions[i].second);
        if (!caption || !window) return false;
        const long long start = monotonicNs();
        const long long startCpu = threadCpuNs();
        click(*caption);
        LMyFFTDrawPhase* plot = window->fftDraw();
        if (!plot || !window->isVisible()) return false;
        bool painted = false;
        const auto seen =
            QObject::connect(plot, &LMyFFTDrawPhase::OnPaint, [&] { painted = true; });
        while (!painted) {
            if (monotonicNs() > deadline) return false;
            QCoreApplication::processEvents(ChildEvents | QEventLoop::WaitForMoreEvents, 10);
        }
        QCoreApplication::processEvents(ChildEvents); // the rest of the paint on the screen
        report.showNs[i] = monotonicNs() - start;
        report.cpuNs[i] = threadCpuNs() - startCpu;
        QObject::disconnect(seen);
        window->hide();
        QCoreApplication::processEvents(ChildEvents);
    }
    return true;
}

// Child mode: start as the program starts and report through the file descriptor given.
[[noreturn]] void runChild(int argc, char** argv, int reportFd, const char* mode) {
    EditorApplication app(argc, argv);
    std::unique_ptr<TfmMain> main = CreateForms();
    main->show();
    const long long deadline = monotonicNs() + ExposeLimitNs;
    waitExposed(*main, deadline);
    QCoreApplication::processEvents(ChildEvents); // the first paint
    if (std::strcmp(mode, EqShowFlag) == 0) {
        EqShowReport report;
        const bool shown = showEqWindows(*main, deadline, report);
        const bool written = write(reportFd, &report, sizeof report) == sizeof report;
        _exit(shown && written ? 0 : 1);
    }
    if (std::strcmp(mode, AllOpenFlag) == 0) openAllEditors(deadline);
    const ChildReport report{monotonicNs(), residentKb()};
    const bool written = write(reportFd, &report, sizeof report) == sizeof report;
    // The rest of the program's life (connecting, closing) is not measured.
    _exit(written ? 0 : 1);
}

// One start in a fresh process; false when the child failed.
template <class Report> bool startOnce(Report& report, long long& startNs, const char* mode) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    startNs = monotonicNs();
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        char self[] = "/proc/self/exe";
        char flag[64];
        std::snprintf(flag, sizeof flag, "%s", mode);
        char* args[] = {self, flag, const_cast<char*>(fd.c_str()), nullptr};
        execv(self, args);
        _exit(127);
    }
    close(fds[1]);
    const bool read_ok = read(fds[0], &report, sizeof report) == sizeof report;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return read_ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Each iteration starts the program once in the given mode and reports the time
// to the main window shown and the memory then.
void measureStarts(benchmark::State& state, const char* flag) {
    for (auto _ : state) {
        ChildReport report;
        long long startNs = 0;
        if (!startOnce(report, startNs, flag)) {
            state.SkipWithError("the program did not start");
            return;
        }
        state.SetIterationTime(double(report.shownNs - startNs) * 1e-9);
        state.counters["VmRSS_MB"] = double(report.rssKb) / 1024.0;
    }
}

void BM_StartToMainWindowShown(benchmark::State& state) {
    measureStarts(state, ChildFlag);
}
// One start per repetition; the median of the repetitions is the figure.
BENCHMARK(BM_StartToMainWindowShown)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_AllEditorsOpen(benchmark::State& state) {
    measureStarts(state, AllOpenFlag);
}
BENCHMARK(BM_AllEditorsOpen)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const std::size_t i =
        std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

void BM_EqWindowFirstShow(benchmark::State& state) {
    constexpr int Starts = 10;
    for (auto _ : state) {
        std::vector<double> all, first, cpu, firstCpu;
        for (int s = 0; s < Starts; ++s) {
            EqShowReport report;
            long long startNs = 0;
            if (!startOnce(report, startNs, EqShowFlag)) {
                state.SkipWithError("an EQ window did not show");
                return;
            }
            for (std::size_t i = 0; i < EqCaptions.size(); ++i) {
                all.push_back(double(report.showNs[i]) * 1e-6);
                cpu.push_back(double(report.cpuNs[i]) * 1e-6);
            }
            first.push_back(double(report.showNs.front()) * 1e-6);
            firstCpu.push_back(double(report.cpuNs.front()) * 1e-6);
        }
        const double firstMedian = percentile(first, 0.5);
        state.SetIterationTime(firstMedian * 1e-3);
        state.counters["median_ms"] = percentile(all, 0.5);
        state.counters["p90_ms"] = percentile(all, 0.9);
        state.counters["worst_ms"] = percentile(all, 1.0);
        state.counters["first_of_start_median_ms"] = firstMedian;
        // The main thread's CPU time in the same spans: what the show costs when nothing else
        // competes for the processor.
        state.counters["cpu_median_ms"] = percentile(cpu, 0.5);
        state.counters["cpu_p90_ms"] = percentile(cpu, 0.9);
        state.counters["cpu_worst_ms"] = percentile(cpu, 1.0);
        state.counters["cpu_first_of_start_median_ms"] = percentile(firstCpu, 0.5);
    }
}
BENCHMARK(BM_EqWindowFirstShow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0); // unless another platform is asked for
    if (argc == 3 &&
        (std::strcmp(argv[1], ChildFlag) == 0 || std::strcmp(argv[1], AllOpenFlag) == 0 ||
         std::strcmp(argv[1], EqShowFlag) == 0)) {
        int childArgc = 1;
        runChild(childArgc, argv, std::atoi(argv[2]), argv[1]);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
