// The link-broken report against what the processor really received, over many seeded runs:
// the real editor connected to the simulator over TCP on loopback or through the simulated
// HID device, gains and an EQ band set through the model's setters while the processor delays
// replies by a seeded jitter, answers some twice and then closes the connection (the HID
// device leaves the bus), after a seeded number of frames and sometimes mid-stream (the last
// frame taken and not answered, the replies it held never written).
// Whatever happened on the wire, the report may never leave out a change the processor does
// not hold, nor call a change the processor received "not sent", nor name a change twice.
#include "tests/integration/EditorFixture.h"

#include "device/LCmd.h"
#include "device/McsCommands.h"
#include "device/links/NetDiscovery.h"
#include "tests/TestHex.h"
#include "tests/sim/SimTcpServer.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QStringList>

#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr const char* SimAddress = "127.0.0.2";
constexpr std::uint16_t ProcessorVendor = 0x0168;
constexpr std::uint16_t ProcessorProduct = 0x0821;

enum class Transport { Ethernet, Usb };
constexpr int Seeds = 36;
constexpr int WaitMs = 20000;

// The environment of the whole editor, with every interval a quarter as long (the link's
// online reply time-out is 250 ms), so the seeded delays reach past it and the link re-sends.
std::unique_ptr<RecordingEnvironment> quickEnvironment() {
    auto env = editorEnvironment();
    env->scale = [](int ms) { return std::max(1, ms / 4); };
    return env;
}

// A change the test makes: which setting, and the frame of its last value set.
struct Key {
    std::uint8_t code;
    int channel;
    int band; // -1 for codes without one
    const char* name;
    bool operator<(const Key& o) const {
        return std::tie(code, channel, band) < std::tie(o.code, o.channel, o.band);
    }
};

const Key Keys[] = {
    {Mcs::GAIN, 2, -1, "Out1 gain"},
    {Mcs::GAIN, 3, -1, "Out2 gain"},
    {Mcs::PEQ, 0, 1, "InA EQ band 2"},
};

bool matches(const Key& k, std::uint8_t code, const BSTM& payload) {
    return code == k.code && !payload.empty() && payload[0] == k.channel &&
           (k.band < 0 || (payload.size() > 1 && payload[1] == k.band));
}

// The names on the report's line that starts with one of these; none without such a line.
QStringList namesOn(const QString& report, const QStringList& starts, const QString& end) {
    for (const QString& line : report.split('\n')) {
        for (const QString& start : starts) {
            if (!line.startsWith(start)) continue;
            const qsizetype stop = line.indexOf(end, start.size());
            return line.mid(start.size(), stop - start.size()).split(", ");
        }
    }
    return {};
}

// Runs the main thread's events until pred holds or ms passed. Unlike QTest::qWaitFor, which
// sleeps 10 ms between its looks, it handles each event as it comes, so a frame's round trip
// is not stretched to the test's pace.
template <class Pred> bool waitUntil(Pred pred, int ms) {
    QElapsedTimer waited;
    waited.start();
    QTimer tick; // wakes the loop to look again
    tick.start(1);
    while (!pred()) {
        if (waited.hasExpired(ms)) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

class UnsettledChangesSeededTest : public ::testing::TestWithParam<Transport> {
protected:
    void SetUp() override {
        auto env = quickEnvironment();
        env_ = env.get();
        Environment::set(std::move(env));
        ASSERT_TRUE(tcp_.start(SimAddress, NetDiscovery::DevicePort)) << tcp_.errorString();
    }

    void TearDown() override {
        main_.reset();
        EXPECT_TRUE(env_->refusedConnects.empty())
            << "a TCP connection beyond loopback was asked for";
        tcp_.stop();
        Environment::set(nullptr);
    }

    bool connectAndRead() {
        sim_.setFaults({});
        const bool usb = GetParam() == Transport::Usb;
        // A device that left is plugged in again; the scan finds it first.
        if (usb && (!device_ || !device_->isAttached()))
            device_ = env_->hidDevices.plug(ProcessorVendor, ProcessorProduct, &sim_);
        const bool fresh = !main_;
        if (fresh) {
            main_ = CreateForms();
            if (usb)
                main_->session().SetDeviceIp(0); // no Ethernet attempt
            else
                main_->SetDeviceIp(NetDiscovery::valueOf(SimAddress));
        }
        // Read: the read after connecting has ended (the level poll starts with its end).
        QSignalSpy read(&main_->session().exchange(), &DeviceExchange::readFinished);
        if (fresh)
            main_->show();
        else
            QTest::mouseClick(fmNetwork->btnOK, Qt::LeftButton); // scan again
        return waitUntil([&] { return main_->session().IsConnected() == 1 && read.count() > 0; },
                         WaitMs);
    }

    // One seeded run: connect, set values while the faulty processor answers, then compare the
    // report with what the processor received.
    void runSeed(std::uint32_t seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ASSERT_TRUE(connectAndRead()) << "seed " << seed << ": the editor did not connect";
        DeviceSession& session = main_->session();
        LUnitControl& model = main_->model();
        sim_.clearLog();

        std::mt19937 random(seed);
        const auto pick = [&](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo, hi)(random);
        };
        SimFaults faults;
        faults.seed = seed;
        faults.delayMs = pick(0, 20);
        faults.delayJitterMs = pick(0, 300);
        faults.duplicatePercent = pick(0, 60);
        faults.duplicateDelayMs = pick(0, 300);
        faults.closeAfterFrames = pick(1, 10);
        faults.closeUnanswered = pick(0, 1) == 1;
        sim_.setFaults(faults);

        // Set values until the link ends; the last value set of each key is what the user
        // expects the processor to hold.
        std::map<Key, BSTM> lastSet;
        std::ostringstream typed;
        const int changes = pick(3, 10);
        for (int i = 0; i < changes && session.HasOpenLink(); ++i) {
            const Key& k = Keys[pick(0, 2)];
            const std::uint16_t value = std::uint16_t(20 + 10 * i + pick(0, 9));
            LCmd frame;
            if (k.code == Mcs::GAIN) {
                model.SetGain(k.channel, value);
                frame = CM_MCS_GAIN(std::uint8_t(session.commands().GetDeviceId()),
                                    std::uint8_t(k.channel), value);
            } else {
                PeqBandRecord band;
                band.freq = value;
                model.SetPeqBand(k.channel, k.band, band, 0);
                frame = CM_MCS_PEQ(std::uint8_t(session.commands().GetDeviceId()),
                                   std::uint8_t(k.channel), std::uint8_t(k.band), band, 0);
            }
            lastSet[k] = frame.GetPayload();
            typed << k.name << "=" << value << ' ';
            const int pause = pick(0, 40);
            (void)waitUntil([] { return false; }, pause);
        }
        ASSERT_TRUE(waitUntil(
            [&] {
                return !session.HasOpenLink() && !fmNetwork->tmLinkBroken->isActive() &&
                       fmNetwork->lblScan->text().startsWith("Link Broken");
            },
            WaitMs))
            << "the link never ended";
        const QString report = fmNetwork->lblScan->text();
        const QStringList unconfirmed = namesOn(report,
                                                {"Not confirmed (it may have been applied): ",
                                                 "Not confirmed (they may have been applied): "},
                                                ". ");
        const QStringList unsent = namesOn(report, {"Not sent: "}, ". ");
        ASSERT_FALSE(report.contains(" more")) << "every name is shown for three settings";

        // What the processor received last of each key.
        std::map<Key, BSTM> received;
        std::ostringstream wire;
        for (const SimLogEntry& e : sim_.log()) {
            for (const Key& k : Keys) {
                if (!matches(k, e.code, e.payload)) continue;
                received[k] = e.payload;
                wire << k.name << ": " << hexFromBytes(e.payload) << " | ";
            }
        }
        const std::string context = "seed " + std::to_string(seed) + "\n  set: " + typed.str() +
                                    "\n  received: " + wire.str() +
                                    "\n  report: " + report.toStdString();
        for (const auto& [k, expected] : lastSet) {
            const bool holds = received.count(k) && received[k] == expected;
            const bool named = unconfirmed.contains(k.name) || unsent.contains(k.name);
            EXPECT_TRUE(holds || named)
                << k.name << " did not reach the processor and the report leaves it out; "
                << context;
            EXPECT_FALSE(holds && unsent.contains(k.name))
                << k.name << " reached the processor and the report says it was not sent; "
                << context;
            EXPECT_FALSE(unconfirmed.contains(k.name) && unsent.contains(k.name))
                << k.name << " is named on both lines; " << context;
        }
    }

    SimProcessor sim_;
    SimTcpServer tcp_{sim_};
    std::shared_ptr<SimHidDevice> device_;
    RecordingEnvironment* env_ = nullptr;
    std::unique_ptr<TfmMain> main_;
};

} // namespace

TEST_P(UnsettledChangesSeededTest, ReportNamesWhatTheProcessorMissedAndNoReceivedChangeAsNotSent) {
    for (std::uint32_t seed = 1; seed <= Seeds; ++seed) {
        runSeed(seed);
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Links, UnsettledChangesSeededTest,
                         ::testing::Values(Transport::Ethernet, Transport::Usb),
                         [](const auto& info) {
                             return info.param == Transport::Usb ? "Usb" : "Ethernet";
                         });
