// The program's start: the time from exec to the main window shown and painted, and the
// resident memory (VmRSS) at that moment, with every form built as the program builds them.
// Goals: 150 ms and 64 MB.
//   BM_AllEditorsOpen: the resident memory after the start with all 8 EQ, 2 gate and 6
//   compressor windows shown and painted (counter VmRSS_MB; the time is the whole run).
//   Goal: 80 MB.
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
#include "editors/dynamics/CompWindow.h"
#include "editors/dynamics/GateWindow.h"
#include "editors/eq/EqWindow.h"

#include <QCoreApplication>
#include <QWindow>

#include <benchmark/benchmark.h>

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

// Child mode: start as the program starts and report through the file descriptor given.
[[noreturn]] void runChild(int argc, char** argv, int reportFd, bool allEditors) {
    EditorApplication app(argc, argv);
    std::unique_ptr<TfmMain> main = CreateForms();
    main->show();
    const long long deadline = monotonicNs() + ExposeLimitNs;
    waitExposed(*main, deadline);
    QCoreApplication::processEvents(ChildEvents); // the first paint
    if (allEditors) openAllEditors(deadline);
    const ChildReport report{monotonicNs(), residentKb()};
    const bool written = write(reportFd, &report, sizeof report) == sizeof report;
    // The rest of the program's life (connecting, closing) is not measured.
    _exit(written ? 0 : 1);
}

// One start in a fresh process; false when the child failed.
bool startOnce(ChildReport& report, long long& startNs, const char* mode) {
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

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0); // unless another platform is asked for
    if (argc == 3 &&
        (std::strcmp(argv[1], ChildFlag) == 0 || std::strcmp(argv[1], AllOpenFlag) == 0)) {
        int childArgc = 1;
        runChild(childArgc, argv, std::atoi(argv[2]), std::strcmp(argv[1], AllOpenFlag) == 0);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
