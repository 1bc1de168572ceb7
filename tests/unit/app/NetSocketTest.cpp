// The main window's TCP side against a loopback peer playing the processor: the socket
// events, the read rule with its re-send of the last frame, and frames assembled from
// reads (run inside the private network namespace).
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

// A read of 5 bytes or fewer on an open link, or any read without a link, asks for the
// last frame written once more.
TEST_F(NetSocketTest, ShortReadOrReadWithoutLinkResendsTheLastFrame) {
    const struct {
        const char* name;
        bool link;
        std::size_t bytes;
    } cases[] = {{"3 bytes on a link", true, 3},
                 {"5 bytes on a link", true, 5},
                 {"9 bytes without a link", false, 9}};
    connectToPeer();
    m().session().SetTrafficMonitorVisible(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lines_.clear();
        if (c.link)
            SessionTestAccess::NetLink(m().session()) = std::make_unique<LNetProc>(m().session());
        m().session().NetWrite(PollFrame.data(), int(PollFrame.size()));
        EXPECT_EQ(peerRead(PollFrame.size()), PollFrame) << "written at once";
        EXPECT_EQ(SessionTestAccess::LastNetFrame(m().session()).copy(), PollFrame);
        peer_.write(BSTM(c.bytes, 0x10));
        EXPECT_EQ(peerRead(PollFrame.size()), PollFrame) << "written again";
        if (c.link) {
            EXPECT_EQ(linesStartingWith("NET R "), 1);
            EXPECT_EQ(linesStartingWith("NET RW "), 1);
            EXPECT_TRUE(std::find(lines_.begin(), lines_.end(),
                                  "NET RW 10 02 00 01 01 12 10 03 13 ") != lines_.end());
        } else {
            EXPECT_TRUE(lines_.empty()) << "no TCP traffic lines without an Ethernet link";
        }
        SessionTestAccess::NetLink(m().session()).reset();
    }
}

// Reads take at most 100 bytes; every byte read goes to the link, whose assembler finds
// the frames in them, also across two reads.
TEST_F(NetSocketTest, ReadsHandEveryByteToTheLinkWhichAssemblesTheFrames) {
    RecordingPresetList names;
    m().model().SetPresetListView(&names);
    connectToPeer();
    m().session().SetTrafficMonitorVisible(true);
    SessionTestAccess::NetLink(m().session()) = std::make_unique<LNetProc>(m().session());
    ASSERT_TRUE(SessionTestAccess::NetLink(m().session())
                    ->Open(SessionTestAccess::ClientSocketShared(m().session()),
                           SessionTestAccess::LastNetFrameShared(m().session())));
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
    m().session().NetWrite(PollFrame.data(), int(PollFrame.size())); // goes nowhere, raises nothing
    EXPECT_EQ(SessionTestAccess::LastNetFrame(m().session()).copy(), PollFrame);
    connectToPeer();
    m().session().NetWrite(PollFrame.data(), int(PollFrame.size()));
    EXPECT_EQ(peerRead(PollFrame.size()), PollFrame);
}
