// The real editor against a simulator that loses replies, over a pty: how often a preset file
// streamed online completes at 2 % and 5 % loss over 20 seeds, and what one lost reply costs in
// the connect read, a recall's re-read and a unit download (the time with one reply lost, less
// the time with none, for several positions of the lost reply).
//
// Every interval of the program runs ten times faster here (the online reply time-out 100 ms,
// the stream's 5 s), and the figures are given back in the program's own seconds ("nominal"):
// a run at the real intervals would take an hour. Counters:
//   completed       preset files that completed, of `runs`
//   nominal_s_per_lost   mean cost of one lost reply, in the program's seconds
#include "app/Startup.h"
#include "app/TfmMain.h"
#include "device/McsCodes.h"
#include "device/PresetBlock.h"
#include "device/PresetFile.h"
#include "dialogs/TfmNetwork.h"
#include "session/DeviceSession.h"
#include "tests/EnsureIsolated.h"
#include "tests/RecordingEnvironment.h"
#include "tests/SessionTestAccess.h"
#include "tests/sim/SimProcessor.h"
#include "tests/sim/SimPtyServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int Speed = 10;           // every interval of the program, this many times shorter
constexpr int RunLimitMs = 120000;  // the longest one run may take before it counts as failed
constexpr int PresetFileSeeds = 20; // preset files streamed per loss rate
constexpr int CostRepeats = 3;      // runs per position of the lost reply

// The simulator on a pty, the environment that lists it as the only serial port, and a folder
// for the files the editor opens.
struct Bench {
    SimProcessor sim;
    SimPtyServer pty{sim};
    RecordingEnvironment* env = nullptr;
    QTemporaryDir dir;
    std::unique_ptr<TfmMain> main;

    bool start() {
        if (!pty.start() || !dir.isValid()) return false;
        auto e = std::make_unique<RecordingEnvironment>();
        e->modal = RecordingEnvironment::Modal::Show;
        e->scale = [](int ms) { return std::max(1, ms / Speed); };
        e->ports = {{"ttySIM1", QString::fromStdString(pty.slavePath())}};
        env = e.get();
        Environment::set(std::move(e));
        return true;
    }
    ~Bench() {
        main.reset();
        pty.stop();
        Environment::set(nullptr);
    }

    // Until done() or the link ended; false on the link's end or the limit.
    bool waitFor(const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < RunLimitMs) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            if (done()) return true;
            if (main && !main->session().HasOpenLink()) return false;
        }
        return false;
    }

    // A fresh editor connected and through its connect read, the meters stopped; the
    // simulator's log and faults cleared.
    bool connect() {
        main.reset();
        sim.setFaults({});
        main = CreateForms();
        main->tmStartConnect->stop();
        main->session().SetDeviceIp(0);
        fmNetwork->ScanDevices();
        fmNetwork->tmRunComConnect->stop();
        fmNetwork->tmWatchDog->stop();
        main->session().SetComPortName("ttySIM1");
        bool read = false;
        QObject::connect(&main->session().exchange(), &DeviceExchange::readFinished,
                         [&read] { read = true; });
        main->OpenComLink();
        if (!waitFor([&] { return main->session().IsConnected() && read; })) return false;
        SessionTestAccess::exchangeSink(main->session()).PauseMeters();
        return waitFor([&] { return main->session().Unsettled(false).frames.empty(); });
    }

    bool writeFile(const QString& name, const BSTM& bytes) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) ==
                   qint64(bytes.size());
    }
};

PresetImage fileImage() {
    PresetImage img = FactoryPresetBlock();
    WriteWord(img.data(), Preset::GainOffset(3), 150);
    return img;
}

BSTM presetFileBytes(const PresetImage& img) {
    BSTM out(PresetFileTag, PresetFileTag + PresetFileTagSize);
    out.insert(out.end(), img.begin() + PresetFile::ImageOffset,
               img.begin() + PresetFile::ImageOffset + PresetFile::BodySize);
    out.push_back(0x0D);
    out.push_back(0x0A);
    return out;
}

// A unit file with preset 2 stored, the others empty.
BSTM unitFileBytes(const PresetImage& stored) {
    BSTM out(PresetFileTag, PresetFileTag + PresetFileTagSize);
    out.insert(out.end(), UnitFile::InfoSize, 0);
    for (int n = 1; n <= UnitFile::Records; ++n) {
        if (n == 2) {
            out.push_back(std::uint8_t(n));
            PresetImage img = stored;
            img[Preset::MarkerOffset] = UnitFile::StoredMarker;
            out.insert(out.end(), img.begin(), img.begin() + UnitFile::RecordImageBytes);
        } else {
            out.insert(out.end(), UnitFile::RecordImageBytes + 1, UnitFile::EmptyByte);
        }
        out.push_back(0x0D);
        out.push_back(0x0A);
    }
    return out;
}

// Opens the preset file online with `loss` % of the replies lost (seeded); true when the stream
// completed and the link stayed up. lost: replies the simulator lost; ms: how long it took.
bool streamPresetFile(Bench& b, int loss, std::uint32_t seed, int& lost, qint64& ms) {
    if (!b.connect()) return false;
    SimFaults f;
    f.dropPercent = loss;
    f.seed = seed;
    const int droppedBefore = b.sim.counters().repliesDropped;
    b.sim.setFaults(f);
    b.sim.clearLog();
    b.env->nextOpenFile = b.dir.filePath("p1.prs");
    QElapsedTimer t;
    t.start();
    b.main->OpenClick();
    const bool done = b.waitFor([&] {
        return b.sim.requestCount(Mcs::MCS_SYNC) >= 2 &&
               b.main->session().exchange().UnfinishedOperations().empty();
    });
    ms = t.elapsed();
    lost = b.sim.counters().repliesDropped - droppedBefore;
    return done;
}

void BM_PresetFileOverALossyLine(benchmark::State& state) {
    const int loss = int(state.range(0));
    Bench b;
    if (!b.start() || !b.writeFile("p1.prs", presetFileBytes(fileImage())))
        return state.SkipWithError("no pseudo-terminal or folder");
    for (auto _ : state) {
        int completed = 0, lostTotal = 0;
        qint64 lossyMs = 0, cleanMs = 0;
        int clean = 0;
        for (int seed = 1; seed <= PresetFileSeeds; ++seed) {
            int lost = 0;
            qint64 ms = 0;
            if (streamPresetFile(b, loss, std::uint32_t(seed), lost, ms)) {
                ++completed;
                lostTotal += lost;
                lossyMs += ms;
            }
        }
        for (int i = 0; i < CostRepeats; ++i) {
            int lost = 0;
            qint64 ms = 0;
            if (streamPresetFile(b, 0, 0, lost, ms)) {
                ++clean;
                cleanMs += ms;
            }
        }
        state.counters["runs"] = PresetFileSeeds;
        state.counters["completed"] = completed;
        if (completed > 0 && clean > 0 && lostTotal > 0)
            state.counters["nominal_s_per_lost"] =
                double(lossyMs - completed * (cleanMs / clean)) * Speed / 1000.0 / lostTotal;
    }
}
BENCHMARK(BM_PresetFileOverALossyLine)
    ->Arg(2)
    ->Arg(5)
    ->UseRealTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// One chain run with the n-th reply lost (0: none); its time, or -1 when it failed.
using Chain = std::function<qint64(Bench&, int)>;

// The cost of one lost reply: the mean over the positions of (time with that reply lost) less
// the mean time with none lost, in the program's seconds.
void measureLostReplyCost(benchmark::State& state, const Chain& run,
                          std::initializer_list<int> positions) {
    Bench b;
    if (!b.start() || !b.writeFile("unit.unt", unitFileBytes(fileImage())))
        return state.SkipWithError("no pseudo-terminal or folder");
    for (auto _ : state) {
        qint64 clean = 0;
        for (int i = 0; i < CostRepeats; ++i) {
            const qint64 ms = run(b, 0);
            if (ms < 0) return state.SkipWithError("the chain failed without a lost reply");
            clean += ms;
        }
        clean /= CostRepeats;
        double extra = 0;
        int runs = 0, failed = 0;
        for (int n : positions)
            for (int i = 0; i < CostRepeats; ++i) {
                const qint64 ms = run(b, n);
                if (ms < 0) {
                    ++failed;
                    continue;
                }
                extra += double(ms - clean);
                ++runs;
            }
        state.counters["failed"] = failed;
        if (runs > 0) state.counters["nominal_s_per_lost"] = extra / runs * Speed / 1000.0;
    }
}

qint64 connectRead(Bench& b, int lostReply) {
    b.main.reset();
    SimFaults f;
    f.dropNth = lostReply;
    b.sim.setFaults(f);
    b.main = CreateForms();
    b.main->tmStartConnect->stop();
    b.main->session().SetDeviceIp(0);
    fmNetwork->ScanDevices();
    fmNetwork->tmRunComConnect->stop();
    fmNetwork->tmWatchDog->stop();
    b.main->session().SetComPortName("ttySIM1");
    bool read = false;
    QObject::connect(&b.main->session().exchange(), &DeviceExchange::readFinished,
                     [&read] { read = true; });
    QElapsedTimer t;
    t.start();
    b.main->OpenComLink();
    if (!b.waitFor([&] { return b.main->session().IsConnected() && read; })) return -1;
    return t.elapsed();
}

// The connect read: 30 preset names and 13 parameter blocks after the handshake; the reply lost
// is one of the names or blocks (the handshake's own replies end the attempt when lost).
void BM_LostReplyInTheConnectRead(benchmark::State& state) {
    measureLostReplyCost(state, connectRead, {6, 12, 20, 28, 36, 44});
}
BENCHMARK(BM_LostReplyInTheConnectRead)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(1);

qint64 recallReread(Bench& b, int lostReply) {
    if (!b.connect()) return -1;
    SimFaults f;
    f.dropNth = lostReply;
    b.sim.setFaults(f);
    bool read = false;
    QObject::connect(&b.main->session().exchange(), &DeviceExchange::readFinished,
                     [&read] { read = true; });
    QElapsedTimer t;
    t.start();
    b.main->RecallPreset(0);
    if (!b.waitFor([&] { return read; })) return -1;
    return t.elapsed();
}

// A recall: its acknowledgement (reply 1), then 13 parameter blocks.
void BM_LostReplyInARecallReread(benchmark::State& state) {
    measureLostReplyCost(state, recallReread, {1, 3, 7, 11, 14});
}
BENCHMARK(BM_LostReplyInARecallReread)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(1);

qint64 unitDownload(Bench& b, int lostReply) {
    if (!b.connect()) return -1;
    SimFaults f;
    f.dropNth = lostReply;
    b.sim.setFaults(f);
    b.sim.clearLog();
    b.env->nextOpenFile = b.dir.filePath("unit.unt");
    QElapsedTimer t;
    t.start();
    b.main->DownloadClick();
    // The download ends with MCU_RESET; the editor then closes the link.
    QElapsedTimer limit;
    limit.start();
    while (b.sim.requestCount(Mcs::MCU_RESET) == 0 && limit.elapsed() < RunLimitMs) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        if (!b.main->session().HasOpenLink()) return -1;
    }
    return b.sim.requestCount(Mcs::MCU_RESET) > 0 ? t.elapsed() : -1;
}

// A unit download with one stored preset: its start and information block (acknowledged), then
// 12 blocks, each answered with its own number.
void BM_LostReplyInADownload(benchmark::State& state) {
    measureLostReplyCost(state, unitDownload, {1, 2, 4, 8, 13});
}
BENCHMARK(BM_LostReplyInADownload)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(1);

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
