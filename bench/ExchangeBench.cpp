// The editor against an instant simulator over a pty: the time from MCS_CONNECT to the end
// of the full parameter read (30 preset names, 13 parameter blocks) through the real main
// window, and the time from the Offline click to the closed link.
#include "app/Startup.h"
#include "app/TfmMain.h"
#include "device/LCmd.h"
#include "device/McsCodes.h"
#include "dialogs/TfmNetwork.h"
#include "platform/Environment.h"
#include "tests/EnsureIsolated.h"
#include "tests/sim/SimProcessor.h"
#include "tests/sim/SimPtyServer.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Fast timers, modal dialogs shown without blocking, the simulator's pty as the only port.
class BenchEnvironment : public Environment {
public:
    std::vector<SerialPortInfo> ports;
    bool realTimers = false; // the program's own intervals, as a user meets them
    int scaleMs(int ms) const override {
        return realTimers || ms <= 1 ? ms : std::max(1, ms / 100);
    }
    std::vector<SerialPortInfo> serialPorts() const override { return ports; }
    int runModal(QDialog& dialog) override {
        dialog.show();
        return 0;
    }
    void showMessage(QWidget*, const QString&, const QString&) override {}
};

// The simulator on a pty, and the environment that lists it as the only serial port.
struct SimAtAPort {
    SimProcessor sim;
    SimPtyServer pty{sim};
    // realTimers: the program's own intervals; else a hundred times shorter.
    bool start(bool realTimers) {
        if (!pty.start()) return false;
        auto env = std::make_unique<BenchEnvironment>();
        env->ports = {{"ttySIM1", QString::fromStdString(pty.slavePath())}};
        env->realTimers = realTimers;
        Environment::set(std::move(env));
        return true;
    }
    ~SimAtAPort() { Environment::set(nullptr); }
};

// The editor with its start-up scan stopped once it has listed the simulator's port: the
// serial link to it opens with OpenComLink.
std::unique_ptr<TfmMain> editorAtTheSimulatorsPort() {
    auto main = CreateForms();
    main->tmStartConnect->stop();
    main->session().SetDeviceIp(0); // no Ethernet attempt
    fmNetwork->ScanDevices();       // lists the port; the attempt itself is the caller's
    fmNetwork->tmRunComConnect->stop();
    fmNetwork->tmWatchDog->stop();
    main->session().SetComPortName("ttySIM1");
    return main;
}

// The longest one connect and full read may take; past it the run says so and stops.
constexpr int ReadLimitMs = 30000;

void BM_ConnectAndFullRead(benchmark::State& state) {
    SimAtAPort at;
    if (!at.start(false)) return state.SkipWithError("no pseudo-terminal");
    for (auto _ : state) {
        state.PauseTiming();
        auto main = editorAtTheSimulatorsPort();
        bool readDone = false;
        QObject::connect(&main->session().exchange(), &DeviceExchange::readFinished,
                         [&readDone] { readDone = true; });
        // Why the read cannot end: the link's timers are scaled down a hundredfold, so on a
        // loaded machine the link can give up before the read is done.
        std::string failure;
        QObject::connect(&main->session(), &DeviceSession::attemptFailed, [&failure] {
            failure = "the connect attempt got no reply; the link closed";
        });
        QObject::connect(&main->session(), &DeviceSession::linkBroken, [&failure] {
            failure = "the link broke before the full read ended (its timers are scaled to "
                      "1/100; a loaded machine can outrun them)";
        });
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, [&failure] {
            failure = "no full read within " + std::to_string(ReadLimitMs) + " ms";
        });
        limit.start(ReadLimitMs);
        state.ResumeTiming();
        main->OpenComLink();
        while (!(main->session().IsConnected() && readDone) && failure.empty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.PauseTiming();
        main.reset();
        state.ResumeTiming();
        if (!failure.empty()) {
            state.SkipWithError(failure.c_str());
            break;
        }
    }
}
BENCHMARK(BM_ConnectAndFullRead)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Offline with nothing left to send: the drain writes the disconnect and gives it its
// moment (300 ms) on the line, then the link closes. A second wait of the old disconnect
// timer once doubled it.
void BM_OfflineClick(benchmark::State& state) {
    SimAtAPort at;
    if (!at.start(true)) return state.SkipWithError("no pseudo-terminal");
    for (auto _ : state) {
        state.PauseTiming();
        auto main = editorAtTheSimulatorsPort();
        bool readDone = false;
        QObject::connect(&main->session().exchange(), &DeviceExchange::readFinished,
                         [&readDone] { readDone = true; });
        QElapsedTimer waited;
        waited.start();
        main->OpenComLink();
        while (!(main->session().IsConnected() && readDone) && waited.elapsed() < ReadLimitMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (!readDone) {
            state.SkipWithError("no full read to go offline from");
            break;
        }
        state.ResumeTiming();
        main->rzbMenuLinkClick();
        while (main->session().HasOpenLink() && waited.elapsed() < 2 * ReadLimitMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        state.PauseTiming();
        const bool closed = !main->session().HasOpenLink();
        main.reset();
        state.ResumeTiming();
        if (!closed) {
            state.SkipWithError("Offline left the link open");
            break;
        }
    }
}
BENCHMARK(BM_OfflineClick)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    EnsureIsolatedNetwork(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    EditorApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
