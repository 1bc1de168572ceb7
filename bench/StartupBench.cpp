// The program's start: the time from exec to the main window shown and painted, and the
// resident memory (VmRSS) at that moment, with every form built as the program builds them.
// Goals: 150 ms and 64 MB.
//   BM_AllEditorsOpen: the resident memory after the start with all 8 EQ, 2 gate and 6
//   compressor windows shown and painted (counter VmRSS_MB; the time is the whole run).
//   Goal: 80 MB.
//   BM_EqWindowFirstShow: after the start, each EQ window's first show as the user opens it,
//   from the click on its block-diagram caption to its plot's first paint on the screen, in
//   every start's order Out1, Out2, Out3, Out4, Out5, Out6, InA, InB. It runs on an X server
//   under a window manager, where the window is mapped, exposed and painted as a user sees
//   it and the fonts are rasterised for the screen (offscreen the first show costs less than
//   a user waits). Counters: the median, 90th percentile and worst of all shows, and the
//   median of each start's first window (the time is that median). Goal: one display frame,
//   12 ms median and 16 ms at the 90th percentile, the first window of a start included. The
//   same counters with cpu_ give the main thread's CPU time in those spans, which a busy
//   machine does not stretch. The user clicks some time after the main window appears, so
//   each start first lets the program do its idle work after the main window's first paint
//   (prepare_median_ms: from that paint to the work done; the first connect attempt is held
//   back, as if the user had closed its dialog). VmRSS_shown_MB, VmRSS_prepared_MB and
//   VmRSS_first_eq_MB: the resident memory at the main window's first paint, after the idle
//   work and after the first EQ window's show (medians).
//
// Run it inside a private network namespace (the main window broadcasts discovery and tries
// the default device address as it starts), from a Release build:
//
//   unshare -rn sh -c 'ip link set lo up && exec "$@"' isolated build/release/bench_StartupBench
//
// The start-up and memory benchmarks run offscreen unless a platform is given
// (QT_QPA_PLATFORM=xcb with DISPLAY measures them on that X server). BM_EqWindowFirstShow
// starts its own X server and window manager (Xvfb and openbox, as the desktop check does),
// on a display of its own, and ends them afterwards; given QT_QPA_PLATFORM=xcb and DISPLAY it
// uses that display instead, which must have a window manager running.
//
// The program has no switch or variable that would tell it is being measured, and offscreen
// nothing outside the process shows when its window appears. So each run is a fresh process:
// the benchmark runs itself again (exec of /proc/self/exe) in child mode, which does what the
// program's main does up to the event loop (the application object, CreateForms, show),
// waits until the main window is exposed and painted, and writes the
// monotonic time and its VmRSS into a pipe. The time counts from just before the exec, so
// loading the program and its libraries is included. The child then ends at once.
#include "app/Startup.h"
#include "app/StartupEvents.h"
#include "app/TfmMain.h"
#include "display/LMyFFTDrawPhase.h"
#include "editors/dynamics/CompWindow.h"
#include "editors/dynamics/GateWindow.h"
#include "editors/eq/EqWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <optional>
#include <poll.h>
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
    std::array<long long, EqCaptions.size()> showNs{};    // click to the plot's first paint
    std::array<long long, EqCaptions.size()> cpuNs{};     // the main thread's CPU time in it
    long long prepareNs = 0;                              // first paint to the idle work done
    long long shownKb = 0, preparedKb = 0, firstEqKb = 0; // VmRSS at those points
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
        if (i == 0) report.firstEqKb = residentKb();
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
        report.shownKb = residentKb();
        // The user clicks well after the main window appears: the program's idle work after
        // its first paint is done by then. The first connect attempt would open its dialog
        // first; the user has closed it before opening an editor.
        main->tmStartConnect->stop();
        const long long painted = monotonicNs();
        while (!startupEvents().contains("PrepareEditors")) {
            if (monotonicNs() > deadline) _exit(3);
            QCoreApplication::processEvents(
                QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents, ExposeWaitMs);
        }
        report.prepareNs = monotonicNs() - painted;
        report.preparedKb = residentKb();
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

// The longest one start may take to report, past the child's own limits (10 s each to map
// and to do its idle work); past it the child is ended and the run says so.
constexpr int ReportLimitMs = 60000;

// What ended a child that did not report, from its wait status.
std::string childFailure(int status) {
    if (WIFSIGNALED(status))
        return std::string("it ended on signal ") + strsignal(WTERMSIG(status)) +
               "; its output above says why (Qt ends so when the platform QT_QPA_PLATFORM "
               "names has no display)";
    switch (WEXITSTATUS(status)) {
    case 1:
        return "it could not show an EQ window or write its report";
    case 2:
        return "its window was not exposed within 10 s";
    case 3:
        return "its idle work after the first paint did not end within 10 s";
    case 127:
        return "it could not run itself again (/proc/self/exe)";
    default:
        return "it exited with " + std::to_string(WEXITSTATUS(status));
    }
}

// One start in a fresh process, on the X display given (else where the benchmark runs).
// Empty when the child reported, else why it did not.
template <class Report>
std::string startOnce(Report& report, long long& startNs, const char* mode,
                      const std::string& display = {}) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    startNs = monotonicNs();
    const pid_t pid = fork();
    if (pid < 0) return "no fork";
    if (pid == 0) {
        close(fds[0]);
        if (!display.empty()) {
            setenv("DISPLAY", display.c_str(), 1);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
        }
        const std::string fd = std::to_string(fds[1]);
        char self[] = "/proc/self/exe";
        char flag[64];
        std::snprintf(flag, sizeof flag, "%s", mode);
        char* args[] = {self, flag, const_cast<char*>(fd.c_str()), nullptr};
        execv(self, args);
        _exit(127);
    }
    close(fds[1]);
    pollfd reported{fds[0], POLLIN, 0};
    const bool inTime = poll(&reported, 1, ReportLimitMs) == 1;
    const bool read_ok = inTime && read(fds[0], &report, sizeof report) == sizeof report;
    close(fds[0]);
    if (!inTime) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!inTime) return "it did not report within " + std::to_string(ReportLimitMs / 1000) + " s";
    if (read_ok && WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    return childFailure(status);
}

// Each iteration starts the program once in the given mode and reports the time
// to the main window shown and the memory then. A start that failed ends the benchmark: its
// later repetitions skip with the same reason and start nothing.
void measureStarts(benchmark::State& state, const char* flag) {
    static std::map<std::string, std::string> failures; // by mode
    std::string& failed = failures[flag];
    if (!failed.empty()) {
        state.SkipWithError(failed.c_str());
        return;
    }
    for (auto _ : state) {
        ChildReport report;
        long long startNs = 0;
        const std::string failure = startOnce(report, startNs, flag);
        if (!failure.empty()) {
            failed = "the program did not start: " + failure;
            state.SkipWithError(failed.c_str());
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

// An X server with a window manager of the benchmark's own: Xvfb on a free display
// (-displayfd) and openbox on it. Both are ended, by their process ids, when it goes.
class PrivateDesktop {
public:
    PrivateDesktop() {
        // Another X server may take the display Xvfb picked before Xvfb locks it; Xvfb then
        // ends without naming one, and a second try finds the next free display.
        for (int attempt = 0; attempt < ServerAttempts && display_.empty(); ++attempt)
            startServer();
        if (display_.empty()) {
            failure_ = "Xvfb did not start";
            return;
        }
        setenv("DISPLAY", display_.c_str(), 1); // for openbox and xprop, not for this process's Qt
        manager_ = spawn({"openbox"}, -1);
        unsetenv("DISPLAY");
        const long long deadline = monotonicNs() + WindowManagerLimitNs;
        while (manager_ > 0 && !windowManagerUp()) {
            if (monotonicNs() > deadline) {
                failure_ = "openbox did not start on " + display_;
                return;
            }
            usleep(20000);
        }
    }
    ~PrivateDesktop() {
        for (pid_t pid : {manager_, server_})
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
    }
    PrivateDesktop(const PrivateDesktop&) = delete;
    PrivateDesktop& operator=(const PrivateDesktop&) = delete;

    // Empty when the desktop is up, else what failed.
    const std::string& failure() const { return failure_; }
    const std::string& display() const { return display_; }

private:
    static constexpr int ServerAttempts = 3;
    static constexpr int ServerLimitMs = 10000; // Xvfb names its display within this
    static constexpr long long WindowManagerLimitNs = 10000000000LL; // 10 s

    // Starts Xvfb on a free display; display_ names it, or stays empty when Xvfb ended first.
    void startServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        const pid_t server = spawn(
            {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
            fds[1]);
        close(fds[1]);
        char number[32] = {};
        pollfd named{fds[0], POLLIN, 0};
        const bool said = server > 0 && poll(&named, 1, ServerLimitMs) == 1;
        const ssize_t n = said ? read(fds[0], number, sizeof number - 1) : -1;
        close(fds[0]);
        if (n <= 0) {
            if (server > 0) {
                kill(server, SIGTERM);
                waitpid(server, nullptr, 0);
            }
            return;
        }
        number[std::strcspn(number, "\n")] = '\0';
        display_ = std::string(":").append(number);
        server_ = server;
    }

    // Starts a program with its output discarded; keepFd stays open in it.
    static pid_t spawn(std::vector<const char*> args, int keepFd) {
        args.push_back(nullptr);
        const pid_t pid = fork();
        if (pid != 0) return pid;
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        for (int fd = 3; fd < 256; ++fd)
            if (fd != keepFd) close(fd);
        execvp(args[0], const_cast<char* const*>(args.data()));
        _exit(127);
    }

    // The window manager names its check window on the root window once it runs.
    bool windowManagerUp() const {
        const std::string command =
            "DISPLAY=" + display_ + " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null";
        FILE* out = popen(command.c_str(), "r");
        if (!out) return false;
        char line[256] = {};
        const bool up = std::fgets(line, sizeof line, out) && std::strstr(line, "window id");
        pclose(out);
        return up;
    }

    pid_t server_ = -1, manager_ = -1;
    std::string display_;
    std::string failure_;
};

// The display BM_EqWindowFirstShow runs on: the one given with QT_QPA_PLATFORM=xcb, else a
// private desktop of its own; failure says why there is none.
std::string eqShowDisplay(std::optional<PrivateDesktop>& own, std::string& failure) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* display = std::getenv("DISPLAY");
    if (platform && std::strcmp(platform, "xcb") == 0 && display && *display) return display;
    own.emplace();
    failure = own->failure();
    return failure.empty() ? own->display() : std::string();
}

void BM_EqWindowFirstShow(benchmark::State& state) {
    constexpr int Starts = 10;
    std::optional<PrivateDesktop> own;
    std::string failure;
    const std::string display = eqShowDisplay(own, failure);
    if (display.empty()) {
        state.SkipWithError(("no X server with a window manager: " + failure).c_str());
        return;
    }
    for (auto _ : state) {
        std::vector<double> all, first, cpu, firstCpu, prepare, shownMb, preparedMb, firstEqMb;
        for (int s = 0; s < Starts; ++s) {
            EqShowReport report;
            long long startNs = 0;
            const std::string failure = startOnce(report, startNs, EqShowFlag, display);
            if (!failure.empty()) {
                state.SkipWithError(("an EQ window did not show: " + failure).c_str());
                return;
            }
            prepare.push_back(double(report.prepareNs) * 1e-6);
            shownMb.push_back(double(report.shownKb) / 1024.0);
            preparedMb.push_back(double(report.preparedKb) / 1024.0);
            firstEqMb.push_back(double(report.firstEqKb) / 1024.0);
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
        state.counters["prepare_median_ms"] = percentile(prepare, 0.5);
        state.counters["VmRSS_shown_MB"] = percentile(shownMb, 0.5);
        state.counters["VmRSS_prepared_MB"] = percentile(preparedMb, 0.5);
        state.counters["VmRSS_first_eq_MB"] = percentile(firstEqMb, 0.5);
    }
}
BENCHMARK(BM_EqWindowFirstShow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Offscreen unless another platform is asked for; set but empty asks for none.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || !*platform) setenv("QT_QPA_PLATFORM", "offscreen", 1);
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
