// The real editor finds the simulator as it finds a processor on a network: the start-up
// discovery broadcast to 127.0.0.255 is answered from 127.0.0.2, the first scan connects
// there over TCP and reads the whole state. No serial port is listed.
#include "tests/SessionTestAccess.h"
#include "tests/integration/EditorFixture.h"

#include "device/McsCodes.h"
#include "device/links/NetDiscovery.h"
#include "tests/sim/SimTcpServer.h"
#include "tests/sim/SimUdpResponder.h"

#include <QComboBox>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr const char* SimAddress = "127.0.0.2";
constexpr int ConnectWaitMs = 20000;

class NetLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto env = editorEnvironment();
        env_ = env.get();
        Environment::set(std::move(env));
        ASSERT_TRUE(tcp_.start(SimAddress, NetDiscovery::DevicePort)) << tcp_.errorString();
        ASSERT_TRUE(udp_.start(SimAddress)) << udp_.errorString();
    }

    void TearDown() override {
        main_.reset();
        EXPECT_TRUE(env_->refusedConnects.empty())
            << "a TCP connection beyond loopback was asked for";
        udp_.stop();
        tcp_.stop();
        Environment::set(nullptr);
    }

    // Starts the editor and holds its first scan until the discovery answers are in, so
    // that the scan finds the device address the answers set.
    void startEditor(int answers = 1) {
        main_ = CreateForms();
        main_->tmStartConnect->stop();
        main_->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return main_->rzcIpAddress->count() == answers; }, 5000))
            << "no discovery answer";
        EnableTimer(main_->tmStartConnect);
    }

    bool waitConnectedAndRead() { return ::waitConnectedAndRead(*main_, ConnectWaitMs); }

    TfmMain& editor() { return *main_; }

    SimProcessor sim_;
    SimTcpServer tcp_{sim_};
    SimUdpResponder udp_{sim_};
    RecordingEnvironment* env_ = nullptr;
    std::unique_ptr<TfmMain> main_;
};

} // namespace

TEST_F(NetLinkTest, DiscoveryThenFirstScanConnectsOverTcpAndReadsEverything) {
    PresetImage image = FactoryPresetBlock();
    image[Preset::GainOffset(5)] = 77;
    sim_.setCurrentImage(image);
    startEditor();
    EXPECT_EQ(udp_.requestsAnswered(), 1) << "one broadcast at start-up";
    EXPECT_EQ(NetDiscovery::dotted(editor().session().DeviceIp()), SimAddress);

    ASSERT_TRUE(waitConnectedAndRead());
    ASSERT_EQ(editor().session().OpenLinkKind(), DeviceSession::LinkKind::Net);
    EXPECT_EQ(editor().label("lbLinkPort")->text(), "Connected Port => IP : 127.0.0.2");
    const PresetImage& model = editor().model().GetImage();
    EXPECT_TRUE(std::equal(model.begin() + 2, model.end(), image.begin() + 2))
        << "bytes 2..609 as read";
    EXPECT_EQ(sim_.requestCount(Mcs::MCS_READ_PARAMETERS), 13);
    EXPECT_TRUE(QTest::qWaitFor([] { return !fmNetwork->isVisible(); }, 5000));
    EXPECT_EQ(tcp_.acceptedConnections(), 1);
    ASSERT_FALSE(env_->connects.empty()) << "the connection went to the discovered address";
    for (const QString& a : env_->connects)
        EXPECT_EQ(a, SimAddress);

    // The meters are polled over the connection.
    const int levels = sim_.requestCount(Mcs::MCS_GET_LEVELS);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return sim_.requestCount(Mcs::MCS_GET_LEVELS) >= levels + 3; }, 5000));
}

TEST_F(NetLinkTest, LowestAnsweringAddressIsUsed) {
    udp_.stop();
    ASSERT_TRUE(udp_.start({"127.0.0.3", SimAddress}, "127.0.0.255")) << udp_.errorString();
    startEditor(2);
    EXPECT_EQ(editor().rzcIpAddress->itemText(0), SimAddress);
    EXPECT_EQ(editor().rzcIpAddress->itemText(1), "127.0.0.3");
    EXPECT_EQ(NetDiscovery::dotted(editor().session().DeviceIp()), SimAddress);
    EXPECT_TRUE(waitConnectedAndRead());
}

TEST_F(NetLinkTest, AnswersWhileLinkedChangeNothing) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    std::vector<QString> lines;
    editor().session().SetTrafficSink([&](const QString& l) { lines.push_back(l); });
    // The worker's write lines reach the main thread.
    editor().session().SetTrafficMonitorVisible(true);
    auto seen = [&](const char* prefix) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const QString& l) { return l.startsWith(prefix); });
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen("NET W ") && seen("NET R "); }, 5000))
        << "meter traffic is listed";
    editor().rzbIpScanClick();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !lines.empty() && lines.back().startsWith("UDP R "); }, 5000))
        << "the answer arrived";
    EXPECT_EQ(udp_.requestsAnswered(), 2);
    EXPECT_EQ(editor().rzcIpAddress->count(), 0) << "the list stays as the scan left it";
    EXPECT_EQ(NetDiscovery::dotted(editor().session().DeviceIp()), SimAddress);
    EXPECT_EQ(editor().session().IsConnected(), 1);
}

// Pulling the connection down: the editor gives up through its time-outs, shows the link
// broken and stays usable; a later Online click finds the processor again.
TEST_F(NetLinkTest, LostConnectionEndsCleanlyAndOnlineFindsItAgain) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    ASSERT_TRUE(waitScanWatchdogDone());
    QSignalSpy metersReset(&editor().session(), &DeviceSession::metersReset);
    tcp_.stop();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return !editor().session().HasNetLink() && editor().session().IsConnected() == 0;
        },
        ConnectWaitMs));
    EXPECT_GE(metersReset.count(), 1) << "the meters stop with the link";
    ASSERT_TRUE(QTest::qWaitFor([] { return fmNetwork->lblScan->text() == "Link Broken"; }, 5000));
    EXPECT_TRUE(fmNetwork->btnOK->isEnabled());

    // The lost connection was closed: Online connects anew (an open one would be kept).
    const std::size_t connectsBefore = env_->connects.size();
    ASSERT_TRUE(tcp_.start(SimAddress, NetDiscovery::DevicePort)) << tcp_.errorString();
    editor().rzbMenuLinkClick();
    ASSERT_TRUE(waitConnectedAndRead());
    EXPECT_GT(env_->connects.size(), connectsBefore) << "no new connection was asked for";
    EXPECT_EQ(editor().session().OpenLinkKind(), DeviceSession::LinkKind::Net);
    EXPECT_EQ(editor().label("lbLinkPort")->text(), "Connected Port => IP : 127.0.0.2");
}

// The processor closing the connection ends the link at once, not after its re-sends: with a
// reply time-out of a minute only the closed connection can end it within the wait.
TEST_F(NetLinkTest, ClosedConnectionEndsTheLinkAtOnce) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    ASSERT_TRUE(waitScanWatchdogDone());
    SessionTestAccess::exchangeSink(editor().session()).SetLinkTimeout(60000);
    SessionTestAccess::exchangeSink(editor().session()).SetLinkRetries(5);
    tcp_.stop();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !editor().session().HasNetLink(); }, 10000))
        << "the link waited for its time-outs";
    EXPECT_EQ(editor().session().IsOnline(), 0);
    ASSERT_TRUE(QTest::qWaitFor([] { return fmNetwork->lblScan->text() == "Link Broken"; }, 5000));
    EXPECT_TRUE(env_->messages.empty()) << "socket errors are not shown";
}

// The processor closing the connection during the full read (on its 25th request) ends the
// link: the scan dialog shows "Link Broken" and keeps it; the Ethernet attempt's watchdog
// running out does not step it on to "No Device found.".
TEST_F(NetLinkTest, ClosedDuringTheFullReadStaysLinkBroken) {
    SimFaults faults;
    faults.closeAfterFrames = 25;
    sim_.setFaults(faults);
    startEditor();
    ASSERT_TRUE(
        QTest::qWaitFor([] { return fmNetwork->lblScan->text() == "Link Broken"; }, ConnectWaitMs))
        << "shown: " << fmNetwork->lblScan->text().toStdString();
    EXPECT_FALSE(editor().session().HasOpenLink());

    // Once nothing is left that could step the scan on (the attempt's watchdog, the
    // judgement that follows it), what it shows stays.
    ASSERT_TRUE(waitScanSettled(editor()));
    EXPECT_EQ(fmNetwork->lblScan->text().toStdString(), "Link Broken");
    EXPECT_TRUE(fmNetwork->isVisible());
    EXPECT_EQ(tcp_.acceptedConnections(), 1) << "no further attempt was made";
    EXPECT_TRUE(env_->modalsWhileShown.empty()) << "the scan dialog was run a second time";
}

// Nobody takes the TCP connection: the Ethernet attempt ends with its watchdog, and with
// no serial port listed the scan is over.
TEST_F(NetLinkTest, UnansweredConnectionEndsTheScan) {
    tcp_.stop();
    startEditor();
    ASSERT_TRUE(waitScanFoundNothing(ConnectWaitMs));
    EXPECT_TRUE(fmNetwork->btnOK->isEnabled());
    EXPECT_FALSE(editor().session().HasOpenLink());
    EXPECT_EQ(editor().session().IsConnected(), 0);

    // The refused connection was closed: a new scan asks for a connection again (an open or
    // still connecting one would be kept).
    const std::size_t connectsBefore = env_->connects.size();
    ASSERT_GE(connectsBefore, 1u);
    QTest::mouseClick(fmNetwork->btnOK, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return env_->connects.size() > connectsBefore; }, 5000))
        << "no new connection was asked for";
}
