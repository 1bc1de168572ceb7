// The session's TCP side against a loopback peer playing the processor at the device address
// and port: the connection's progress (socketStatus), the traffic lines of the link's reads
// with the re-send of the last frame on a short read, frames assembled from reads, and a
// connection no link holds. No window is built.
#include "device/LUnitControl.h"
#include "device/McsCodes.h"
#include "device/McsCommands.h"
#include "device/PresetListView.h"
#include "device/links/NetDiscovery.h"
#include "platform/Environment.h"
#include "session/DeviceSession.h"
#include "session/TrafficLine.h"
#include "tests/RecordingEnvironment.h"
#include "tests/SessionTestAccess.h"
#include "tests/TestFrames.h"
#include "tests/unit/platform/LoopbackPeer.h"

#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

constexpr int WaitMs = LoopbackPeer::WaitMs;
constexpr const char* PeerAddress = "127.0.0.5";
constexpr int QuietLinkTimeoutMs = 60000; // no time-out during a test

class RecordingPresetList : public PresetListView {
public:
    std::map<int, std::string> recall;
    void SetRecallName(int row, const std::string& text) override { recall[row] = text; }
    void SetStoreName(int, const std::string&) override {}
};

class NetSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(peer_.listening()) << "the device port on " << PeerAddress;
        auto env = std::make_unique<RecordingEnvironment>();
        env_ = env.get();
        Environment::set(std::move(env));
        session_ = std::make_unique<DeviceSession>();
        s().SetTrafficSink([this](const QString& line) { lines_.push_back(line); });
        QObject::connect(&s(), &DeviceSession::socketStatus,
                         [this](const QString& text) { statuses_.push_back(text); });
        // As the program starts: the device port, then the address the peer listens on.
        s().PrepareClientSocket();
        s().SetDeviceIp(NetDiscovery::valueOf(PeerAddress));
    }
    void TearDown() override {
        session_.reset();
        if (env_) {
            EXPECT_TRUE(env_->refusedConnects.empty())
                << "a TCP connection beyond loopback was asked for";
        }
        Environment::set(nullptr);
    }
    DeviceSession& s() { return *session_; }

    QString lastStatus() const { return statuses_.empty() ? QString() : statuses_.back(); }
    void connectToPeer() {
        s().ActivateClientSocket();
        ASSERT_EQ(lastStatus(), "Network Connecting");
        acceptConnection();
    }
    // The peer takes the connection the session is making, and the session tells it is up.
    void acceptConnection() {
        ASSERT_TRUE(peer_.accept());
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return lastStatus() == QString("Connecting IP:") + PeerAddress; }, WaitMs));
    }
    // Once the session has seen its connection end, activating the socket starts a new one
    // (while it is active, activating does nothing); the peer takes that one.
    void reconnectOnceClosed() {
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                s().ActivateClientSocket();
                return lastStatus() == "Network Connecting";
            },
            WaitMs))
            << "the session still holds the ended connection";
        acceptConnection();
    }
    // Reads n bytes from the peer while the session's event loop runs.
    BSTM peerRead(std::size_t n) {
        BSTM got;
        [[maybe_unused]] const bool complete = QTest::qWaitFor(
            [&] {
                const BSTM more = peer_.readAvailable();
                got.insert(got.end(), more.begin(), more.end());
                return got.size() >= n;
            },
            WaitMs);
        return got;
    }
    void openLink() { ASSERT_TRUE(SessionTestAccess::InstallNetLink(s(), QuietLinkTimeoutMs)); }
    void send(const LCmd& frame) {
        s().commands().SendCommand(frame, Send::AlwaysQueue, Send::WireFrame);
    }
    int linesStartingWith(const QString& prefix) const {
        return int(std::count_if(lines_.begin(), lines_.end(),
                                 [&](const QString& l) { return l.startsWith(prefix); }));
    }

    LoopbackPeer peer_{PeerAddress, NetDiscovery::DevicePort};
    RecordingEnvironment* env_ = nullptr;
    std::unique_ptr<DeviceSession> session_;
    std::vector<QString> lines_;    // traffic lines handed to the monitor
    std::vector<QString> statuses_; // socketStatus texts, in order
};

const BSTM PollFrame{0x10, 0x02, 0x00, 0x01, 0x01, 0x12, 0x10, 0x03, 0x13};

} // namespace

// The connection's progress is told as it happens; closing the links ends the connection,
// and the next activation connects anew.
TEST_F(NetSocketTest, ConnectEventsAreSignalledAndClosingEndsTheConnection) {
    s().ActivateClientSocket();
    EXPECT_EQ(statuses_, std::vector<QString>{"Network Connecting"}) << "told at once";
    ASSERT_TRUE(peer_.accept()) << "connects to the device address at the device port";
    ASSERT_TRUE(QTest::qWaitFor([this] { return statuses_.size() == 2; }, WaitMs));
    EXPECT_EQ(statuses_[1], "Connecting IP:127.0.0.5");
    s().ActivateClientSocket();
    EXPECT_EQ(statuses_.size(), 2u) << "activating a connected socket does nothing";

    s().CloseLinks();
    EXPECT_TRUE(QTest::qWaitFor(
        [this] {
            peer_.readAvailable();
            return peer_.closedByOtherSide();
        },
        WaitMs))
        << "the peer sees the connection closed";
    s().ActivateClientSocket();
    EXPECT_EQ(lastStatus(), "Network Connecting") << "the socket is inactive: it connects anew";
    EXPECT_TRUE(peer_.accept());
}

// A read of 5 bytes or fewer on an open link asks for the last frame written once more: the
// link writes it again, and both the read and the re-send show as traffic lines.
TEST_F(NetSocketTest, ShortReadOnALinkWritesTheLastFrameAgain) {
    connectToPeer();
    s().SetTrafficMonitorVisible(true);
    openLink();
    send(CM_MCS_CMD(1, Mcs::MCS_POLL));
    ASSERT_EQ(peerRead(PollFrame.size()), PollFrame) << "written at once";
    ASSERT_TRUE(QTest::qWaitFor([&] { return linesStartingWith("NET W ") == 1; }, WaitMs));
    for (std::size_t bytes : {std::size_t(3), std::size_t(5)}) {
        SCOPED_TRACE(bytes);
        lines_.clear();
        peer_.write(BSTM(bytes, 0x10));
        EXPECT_EQ(peerRead(PollFrame.size()), PollFrame) << "written again";
        ASSERT_TRUE(QTest::qWaitFor([&] { return linesStartingWith("NET RW ") == 1; }, WaitMs));
        QString read = "NET R ";
        for (std::size_t i = 0; i < bytes; ++i)
            read += "10 ";
        EXPECT_EQ(lines_, (std::vector<QString>{read, "NET RW 10 02 00 01 01 12 10 03 13 "}));
    }
}

// Without a link nobody reads the connection's bytes: they are dropped, nothing is written
// again and no line is made; the end of the connection still closes the socket.
TEST_F(NetSocketTest, BytesWithoutALinkAreDropped) {
    connectToPeer();
    s().SetTrafficMonitorVisible(true);
    peer_.write(BSTM(9, 0x10));
    // The bytes, then the end of the connection: the session reads them in that order and
    // closes its side at the end, after anything it wrote.
    peer_.endWriting();
    BSTM written;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const BSTM more = peer_.readAvailable();
            written.insert(written.end(), more.begin(), more.end());
            return peer_.closedByOtherSide();
        },
        WaitMs))
        << "the session did not close at the end of the connection";
    EXPECT_TRUE(written.empty()) << "nothing written again";
    EXPECT_TRUE(lines_.empty()) << "no TCP traffic lines without an Ethernet link";
    reconnectOnceClosed();
}

// Reads take at most 100 bytes; every byte read goes to the link, whose assembler finds
// the frames in them, also across two reads.
TEST_F(NetSocketTest, ReadsHandEveryByteToTheLinkWhichAssemblesTheFrames) {
    RecordingPresetList names;
    s().model().SetPresetListView(&names);
    connectToPeer();
    s().SetTrafficMonitorVisible(true);
    openLink();
    // A re-read, played through to the point where it waits for the first preset name.
    SessionTestAccess::GoOnlineWithoutHandshake(s());
    ASSERT_TRUE(s().exchange().RequestReread());
    const struct {
        std::uint8_t request;
        BSTM answer;
    } steps[] = {{Mcs::MCS_POLL, ack()},
                 {Mcs::MCS_GET_PRESET_FLAGS, reply(1, Mcs::REPLY_PRESET_FLAGS, BSTM(30, 0xFF))},
                 {Mcs::MCS_GET_PRESET_NUMBER, reply(1, Mcs::REPLY_PRESET_NUMBER, BSTM{0})}};
    for (const auto& step : steps) {
        const BSTM asked = LCmd::BuildFrame(CM_MCS_CMD(1, step.request), 1);
        ASSERT_EQ(peerRead(asked.size()), asked) << int(step.request);
        peer_.write(step.answer);
    }
    const BSTM request = LCmd::BuildFrame(CM_MCS_CMD(1, Mcs::MCS_GET_PRESET_NAME, 0), 1);
    ASSERT_EQ(peerRead(request.size()), request) << "the link worker writes through the socket";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !lines_.empty() && lines_.back() == TrafficLine::format("NET W ", request.data(),
                                                                           int(request.size()));
        },
        WaitMs))
        << "the worker's write line reaches the main thread";

    lines_.clear();
    names.recall.clear(); // the read's start put the default names in
    BSTM burst;
    for (int i = 0; i < 5; ++i) {
        BSTM payload{std::uint8_t(i)};
        for (int k = 0; k < 14; ++k)
            payload.push_back(std::uint8_t('A' + i));
        const BSTM f = reply(1, Mcs::REPLY_PRESET_NAME, payload);
        ASSERT_EQ(f.size(), 24u);
        burst.insert(burst.end(), f.begin(), f.end());
    }
    peer_.write(burst); // 120 bytes: a read of 100, then one of 20
    ASSERT_TRUE(QTest::qWaitFor([&] { return names.recall.size() == 5; }, WaitMs));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(names.recall[i + 1], std::string(14, char('A' + i)));

    EXPECT_EQ(linesStartingWith("NET R "), 2) << "two reads";
    const auto firstRead = std::find_if(lines_.begin(), lines_.end(),
                                        [](const QString& l) { return l.startsWith("NET R "); });
    ASSERT_NE(firstRead, lines_.end());
    EXPECT_EQ(*firstRead, TrafficLine::format("NET R ", burst.data(), 24))
        << "a read's line lists its first frame";
    EXPECT_EQ(linesStartingWith("NET RW "), 0) << "no re-send";
    s().model().SetPresetListView(nullptr);
}

TEST_F(NetSocketTest, PeerClosingEndsTheConnectionAndActivatingConnectsAgain) {
    connectToPeer();
    peer_.closeConnection();
    reconnectOnceClosed();
    openLink();
    send(CM_MCS_CMD(1, Mcs::MCS_POLL));
    EXPECT_EQ(peerRead(PollFrame.size()), PollFrame) << "the new connection carries the link";
}
