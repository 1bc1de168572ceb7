// Round trips per second through the serial link processor over a pseudo-terminal: the
// editor hands a frame over, the worker writes it, a trivial responder thread on the
// master side answers with an ACK, the worker assembles the reply and the main thread's
// handler receives it. The responder's own work is a read and a write, so the time per
// round trip is the editor's cost plus two pty hops (goal: under 200 us). The same through
// the processor simulator adds the simulator's parsing and reply.
#include "device/LCmd.h"
#include "device/McsCodes.h"
#include "device/links/LCommProc.h"
#include "device/links/LinkOwner.h"
#include "tests/sim/SimProcessor.h"
#include "tests/sim/SimPtyServer.h"

#include <QCoreApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace {

class CountingOwner : public LinkOwner {
public:
    int frames = 0;
    std::uint8_t GetDeviceId() const override { return 1; }
    void OnLinkFrame(const BSTM&, std::uint32_t) override { ++frames; }
    void OnLinkNotify(int, int, std::uint64_t) override {}
    void OnLinkTraffic(LinkTraffic, const std::uint8_t*, int) override {}
};

// Answers every 9-byte frame with an ACK; frames of other lengths are not sent here.
class Responder {
public:
    explicit Responder(int master) : master_(master), stop_(::eventfd(0, EFD_CLOEXEC)) {
        thread_ = std::thread([this] { run(); });
    }
    ~Responder() {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(stop_, &one, sizeof one);
        thread_.join();
        ::close(stop_);
    }

private:
    void run() {
        static const std::uint8_t ack[] = {0x10, 0x02, 0x01, 0x00, 0x01, 0x01, 0x10, 0x03, 0x12};
        std::uint8_t buf[256];
        std::size_t pending = 0;
        for (;;) {
            pollfd fds[2] = {{stop_, POLLIN, 0}, {master_, POLLIN, 0}};
            if (::poll(fds, 2, -1) <= 0) continue;
            if (fds[0].revents || !(fds[1].revents & POLLIN)) return;
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) return;
            pending += std::size_t(n);
            for (; pending >= 9; pending -= 9) {
                [[maybe_unused]] ssize_t w = ::write(master_, ack, sizeof ack);
            }
        }
    }

    int master_;
    int stop_;
    std::thread thread_;
};

// The longest one round trip may take; past it the run says so and stops.
constexpr auto ReplyLimit = std::chrono::seconds(10);

// Hands MCS_POLL over and waits for its reply, once per iteration; false (the run skipped with
// the reason) when a reply did not come in time.
bool measureRoundTrips(benchmark::State& state, LCommProc& link, const CountingOwner& owner) {
    link.SetPollPause(1);
    link.SetTimeout(60000);
    const BSTM frame = LCmd::BuildFrame(LCmd(1, Mcs::MCS_POLL), 1);
    // Wakes the wait now and then, so that a reply that never comes is noticed; once a second
    // costs the measure nothing.
    QTimer wake;
    wake.start(1000);
    for (auto _ : state) {
        const int before = owner.frames;
        const auto sent = std::chrono::steady_clock::now();
        link.SendFrame(frame, true);
        while (owner.frames == before) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (owner.frames == before && std::chrono::steady_clock::now() - sent > ReplyLimit) {
                state.SkipWithError("no reply to MCS_POLL within 10 s");
                return false;
            }
        }
    }
    return true;
}

void BM_SerialRoundTrip(benchmark::State& state) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128] = {};
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
        ::ptsname_r(master, name, sizeof name)) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    CountingOwner owner;
    {
        LCommProc link(owner);
        if (!link.Open(QString::fromLatin1(name))) {
            state.SkipWithError("cannot open the pty");
            ::close(master);
            return;
        }
        Responder responder(master);
        const bool measured = measureRoundTrips(state, link, owner);
        link.Close();
        if (measured) state.SetItemsProcessed(state.iterations());
    }
    ::close(master);
}
BENCHMARK(BM_SerialRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_SimulatorRoundTrip(benchmark::State& state) {
    SimProcessor sim;
    SimPtyServer pty(sim);
    CountingOwner owner;
    if (!pty.start()) return state.SkipWithError("no pseudo-terminal");
    LCommProc link(owner);
    if (!link.Open(QString::fromStdString(pty.slavePath())))
        return state.SkipWithError("cannot open the pty");
    const bool measured = measureRoundTrips(state, link, owner);
    link.Close();
    if (measured) state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SimulatorRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
