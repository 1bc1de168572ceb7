// The main window's TCP side against a loopback peer playing the processor: the socket
// events, the traffic lines of the link's reads with the re-send of the last frame on a
// short read, frames assembled from reads, and a connection no link holds (run inside the
// private network namespace).
#include "device/LUnitControl.h"
#include "device/McsCommands.h"
#include "device/PresetListView.h"
#include "device/links/LNetProc.h"
#include "device/links/NetDiscovery.h"
#include "dialogs/TfmNetwork.h"
#include "platform/TcpClientSocket.h"
#include "session/TrafficLine.h"
#include "tests/SessionTestAccess.h"
#include "tests/TestFrames.h"
#include "tests/unit/app/NetTestSupport.h"
#include "tests/unit/platform/LoopbackPeer.h"

#include <QLabel>
#include <QTest>

#include <algorithm>
#include <map>

namespace {

constexpr int WaitMs = LoopbackPeer::WaitMs;

class RecordingPresetList : public PresetListView {
public:
    std::map<int, std::string> recall;
    void SetRecallName(int row, const std::string& text) override { recall[row] = text; }
    void SetStoreName(int, const std::string&) override {}
};

class NetSocketTest : public NetWindowTest {
protected:
    void SetUp() override {
        NetWindowTest::SetUp();
        m().SetDeviceIp(NetDiscovery::valueOf("127.0.0.1"));
        SessionTestAccess::ClientSocket(m().session())->setPort(peer_.port());
    }
    void TearDown() override {
        SessionTestAccess::NetLink(m().session()).reset();
        NetWindowTest::TearDown();
    }
    void connectToPeer() {
        m().ActivateClientSocket();
        ASSERT_TRUE(peer_.accept());
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                return SessionTestAccess::ClientSocket(m().session())->state() ==
                       TcpClientSocket::State::Connected;
            },
            WaitMs));
    }
    // Reads n bytes from the peer while the editor's event loop runs.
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
    // An Ethernet link over the session's socket, as OpenNetLink opens it but without its
    // connect request, quiet: no idle poll, no time-out during the test.
    void openLink() {
        SessionTestAccess::NetLink(m().session()) =
            std::make_unique<LNetProc>(SessionTestAccess::linkOwner(m().session()));
        ASSERT_TRUE(SessionTestAccess::NetLink(m().session())
                        ->Open(SessionTestAccess::ClientSocketShared(m().session())));
        SessionTestAccess::exchangeSink(m().session()).SetLinkPollPause(1);
        SessionTestAccess::exchangeSink(m().session()).SetLinkTimeout(60000);
    }
    int linesStartingWith(const QString& prefix) const {
        return int(std::count_if(lines_.begin(), lines_.end(),
                                 [&](const QString& l) { return l.startsWith(prefix); }));
    }

    LoopbackPeer peer_;
};

const BSTM PollFrame{0x10, 0x02, 0x00, 0x01, 0x01, 0x12, 0x10, 0x03, 0x13};

} // namespace

TEST_F(NetSocketTest, ConnectEventsShowInTheScanLabel) {
    m().ActivateClientSocket();
    EXPECT_EQ(fmNetwork->lblScan->text(), "Network Connecting");
    ASSERT_TRUE(peer_.accept());
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return fmNetwork->lblScan->text() == "Connecting IP:127.0.0.1"; }, WaitMs));
    SessionTestAccess::DeactivateClientSocket(m().session());
    EXPECT_FALSE(SessionTestAccess::ClientSocket(m().session())->isActive());
}

// A read of 5 bytes or fewer on an open link asks for the last frame written once more: the
// link writes it again, and both the read and the re-send show as traffic lines.
TEST_F(NetSocketTest, ShortReadOnALinkWritesTheLastFrameAgain) {
    connectToPeer();
    m().session().SetTrafficMonitorVisible(true);
    openLink();
    m().SendCommand(CM_MCS_CMD(1, Mcs::MCS_POLL), Send::AlwaysQueue, Send::WireFrame);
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
    m().session().SetTrafficMonitorVisible(true);
    peer_.write(BSTM(9, 0x10));
    QTest::qWait(50);
    EXPECT_TRUE(peer_.readAvailable().empty()) << "nothing written again";
    EXPECT_TRUE(lines_.empty()) << "no TCP traffic lines without an Ethernet link";
    peer_.closeConnection();
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return !SessionTestAccess::ClientSocket(m().session())->isActive(); }, WaitMs));
}

// Reads take at most 100 bytes; every byte read goes to the link, whose assembler finds
// the frames in them, also across two reads.
TEST_F(NetSocketTest, ReadsHandEveryByteToTheLinkWhichAssemblesTheFrames) {
    RecordingPresetList names;
    m().model().SetPresetListView(&names);
    connectToPeer();
    m().session().SetTrafficMonitorVisible(true);
    openLink();
    const BSTM request = LCmd::BuildFrame(CM_MCS_CMD(1, Mcs::MCS_GET_PRESET_NAME, 0), 1);
    m().SendCommand(CM_MCS_CMD(1, Mcs::MCS_GET_PRESET_NAME, 0), Send::AlwaysQueue, Send::WireFrame);
    SessionTestAccess::Awaited(m().session()) = {
        Mcs::REPLY_PRESET_NAME, 0}; // as the parameter read waits for the first name
    ASSERT_EQ(peerRead(request.size()), request) << "the link worker writes through the socket";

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
    EXPECT_EQ(
        lines_[std::size_t(std::find_if(lines_.begin(), lines_.end(),
                                        [](const QString& l) { return l.startsWith("NET R "); }) -
                           lines_.begin())],
        TrafficLine::format("NET R ", burst.data(), 24))
        << "a read's line lists its first frame";
    EXPECT_EQ(linesStartingWith("NET RW "), 0) << "no re-send";
    ASSERT_TRUE(QTest::qWaitFor([&] { return linesStartingWith("NET W ") > 0; }, WaitMs));
    EXPECT_EQ(lines_.front(), TrafficLine::format("NET W ", request.data(), int(request.size())))
        << "the worker's write line reaches the main thread";
    m().model().SetPresetListView(nullptr);
}

TEST_F(NetSocketTest, PeerClosingEndsTheConnectionAndActivatingConnectsAgain) {
    connectToPeer();
    peer_.closeConnection();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return !SessionTestAccess::ClientSocket(m().session())->isActive(); }, WaitMs));
    connectToPeer();
    openLink();
    m().SendCommand(CM_MCS_CMD(1, Mcs::MCS_POLL), Send::AlwaysQueue, Send::WireFrame);
    EXPECT_EQ(peerRead(PollFrame.size()), PollFrame) << "the new connection carries the link";
}
