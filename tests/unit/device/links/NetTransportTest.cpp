// The Ethernet link over its own transport and a loopback peer playing the processor
// (inside the private network namespace): frames written into the connection, the
// connection read on the worker (never on the main thread) with a traffic line per read, a
// short read answered with the last frame written, a socket that is not connected left to
// the time-outs, and a closed or reset connection ending the link at once.
#include "device/McsCodes.h"
#include "device/links/LNetProc.h"
#include "device/links/LinkCodes.h"

#include "LinkTestSupport.h"

#include <QSignalSpy>
#include <QSocketNotifier>
#include <gtest/gtest.h>

#include <algorithm>

using namespace linktest;

namespace {

constexpr int LongTimeoutMs = 600000; // no time-out during a test step

// Whether the main thread watches the socket's connection for input (and would read it).
bool mainThreadWatchesInput(const TcpClientSocket& socket) {
    const QList<QSocketNotifier*> notifiers = socket.findChildren<QSocketNotifier*>();
    return std::any_of(notifiers.begin(), notifiers.end(), [](const QSocketNotifier* n) {
        return n->type() == QSocketNotifier::Read && n->isEnabled();
    });
}

class NetTransportTest : public ::testing::Test {
protected:
    void open() {
        ASSERT_TRUE(link.Open(pipe.socket));
        link.SetTimeout(LongTimeoutMs);
        link.SetResendTimeout(LongTimeoutMs); // nor a re-send
        link.SetPollPause(1);
    }

    ScopedFastEnvironment env;
    FakeOwner owner;
    NetPipe pipe;
    LNetProc link{owner};
};

} // namespace

TEST_F(NetTransportTest, FramesAndRepliesCrossTheConnection) {
    ASSERT_TRUE(pipe.connect());
    open();
    const BSTM connect = request(1, Mcs::MCS_CONNECT), identify = request(1, Mcs::MCS_IDENTIFY);
    link.SendFrame(connect, true);
    link.SendFrame(identify, true);
    EXPECT_EQ(pipe.peerRead(connect.size()), connect);
    const BSTM connected = reply(1, Mcs::REPLY_CONNECT);
    pipe.peer.write(connected);
    EXPECT_EQ(pipe.peerRead(identify.size()), identify) << "the queued frame after the reply";
    ASSERT_TRUE(waitFor([&] { return owner.frames.size() == 1; }));
    EXPECT_EQ(owner.frames[0], connected);
    EXPECT_EQ(owner.reads, std::vector<BSTM>{connected}) << "a traffic line per read";
    ASSERT_TRUE(waitFor([&] { return owner.writes.size() == 2; }));
    EXPECT_EQ(owner.writes, (std::vector<BSTM>{connect, identify}));
    EXPECT_TRUE(owner.rewrites.empty());
    EXPECT_TRUE(owner.notices.empty());
    EXPECT_FALSE(mainThreadWatchesInput(*pipe.socket)) << "the worker alone reads the connection";
}

// The link may open while the connection is still being made: the worker writes and goes to
// wait with nothing to read; once the connection is up it is woken to read it, so a reply
// does not wait for the reply time-out.
TEST_F(NetTransportTest, ConnectionMadeAfterTheLinkOpenedIsRead) {
    pipe.socket->setAddress("127.0.0.1");
    pipe.socket->setPort(pipe.peer.port());
    pipe.socket->open(); // connecting until the main thread's events run
    open();
    const BSTM connect = request(1, Mcs::MCS_CONNECT);
    link.SendFrame(connect, true);
    // No events: the socket stays connecting while the worker writes and waits.
    for (int i = 0;
         i < 5000 && !(link.UnansweredFrames().size() == 1 && link.UnansweredFrames()[0].written);
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(link.UnansweredFrames()[0].written) << "kept until the connection is up";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(pipe.peer.accept());
    EXPECT_EQ(pipe.peerRead(connect.size()), connect) << "written once the connection is up";
    pipe.peer.write(reply(1, Mcs::REPLY_CONNECT));
    EXPECT_TRUE(waitFor([&] { return owner.frames.size() == 1 && !link.IsBusy(); }, 2000))
        << "the reply was read before the reply time-out";
}

// Each read takes at most 100 bytes; every byte read goes to the link, whose assembler finds
// the frames in them, also across two reads.
TEST_F(NetTransportTest, ReadsTakeAtMost100BytesAndFramesSpanThem) {
    ASSERT_TRUE(pipe.connect());
    open();
    link.SendFrame(request(1, Mcs::MCS_GET_PRESET_NAME), true);
    ASSERT_EQ(pipe.peerRead(9).size(), 9u);
    BSTM burst;
    std::vector<BSTM> names;
    for (int i = 0; i < 5; ++i) {
        names.push_back(reply(1, Mcs::REPLY_PRESET_NAME, BSTM(15, std::uint8_t('A' + i))));
        ASSERT_EQ(names.back().size(), 24u);
        burst.insert(burst.end(), names.back().begin(), names.back().end());
    }
    pipe.peer.write(burst); // 120 bytes: a read of 100, then one of 20
    ASSERT_TRUE(waitFor([&] { return owner.frames.size() == 5; }));
    EXPECT_EQ(owner.frames, names);
    ASSERT_EQ(owner.reads.size(), 2u) << "two reads";
    EXPECT_EQ(owner.reads[0], BSTM(burst.begin(), burst.begin() + 100));
    EXPECT_EQ(owner.reads[1], BSTM(burst.begin() + 100, burst.end()));
    EXPECT_TRUE(owner.rewrites.empty());
}

// A read of 5 bytes or fewer is the processor asking for the last frame written once more:
// the link writes it again through the transport, hands the bytes to nobody, and neither
// answers nor re-sends the frame in flight. Six bytes are bytes for the link.
TEST_F(NetTransportTest, ShortReadWritesTheLastFrameAgain) {
    ASSERT_TRUE(pipe.connect());
    open();
    const BSTM poll = request(1, Mcs::MCS_POLL);
    link.SendFrame(poll, true);
    ASSERT_EQ(pipe.peerRead(poll.size()), poll);
    const struct {
        const char* name;
        std::size_t bytes;
        bool rewritten;
    } cases[] = {{"3 bytes", 3, true}, {"5 bytes", 5, true}, {"6 bytes", 6, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owner.reads.clear();
        owner.rewrites.clear();
        pipe.peer.write(BSTM(c.bytes, 0x10));
        ASSERT_TRUE(waitFor([&] { return owner.reads.size() == 1; }));
        EXPECT_EQ(owner.reads[0], BSTM(c.bytes, 0x10));
        if (c.rewritten) {
            EXPECT_EQ(pipe.peerRead(poll.size()), poll) << "written again";
            ASSERT_TRUE(waitFor([&] { return owner.rewrites.size() == 1; }));
            EXPECT_EQ(owner.rewrites[0], poll);
        } else {
            // A later read: the link takes its reads in order, so once that one is listed the
            // six bytes are done with (a re-write would be listed before it).
            pipe.peer.write(BSTM(c.bytes, 0x10));
            ASSERT_TRUE(waitFor([&] { return owner.reads.size() == 2; }));
            EXPECT_TRUE(owner.rewrites.empty());
            EXPECT_TRUE(pipe.peer.readAvailable().empty());
        }
    }
    EXPECT_EQ(owner.writes, std::vector<BSTM>{poll}) << "no write of the frame in flight";
    EXPECT_TRUE(link.IsBusy()) << "a short read answers nothing";
    EXPECT_TRUE(owner.frames.empty());
}

// A connection that was refused or never opened is a socket error, which stays unshown: the
// link re-sends into it and ends by its time-outs (a scan then moves on), not at once.
TEST_F(NetTransportTest, SocketNotConnectedLeavesTheLinkToItsTimeouts) {
    open();
    link.SetMaxResends(1);
    link.SetTimeout(100); // 5 ms scaled
    const BSTM frame = request(4, Mcs::MCS_CONNECT);
    link.SendFrame(frame, true);
    ASSERT_TRUE(waitFor([&] { return !owner.notices.empty(); }));
    EXPECT_EQ(owner.notices[0].code, LinkNotify::LINK_NO_REPLY);
    EXPECT_EQ(owner.notices[0].argument, 4);
    EXPECT_TRUE(link.IsOpen());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(owner.writes, (std::vector<BSTM>{frame, frame})) << "written, re-sent once";
    ASSERT_EQ(link.UnansweredFrames().size(), 1u);
    EXPECT_FALSE(link.UnansweredFrames()[0].written) << "the socket took nothing";
}

// The processor closing the connection (end of stream) or resetting it ends the link at
// once through its port-error notice, not after its time-outs.
TEST_F(NetTransportTest, ClosedOrResetConnectionEndsTheLinkAtOnce) {
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "closed");
        FakeOwner owner;
        NetPipe pipe;
        LNetProc link(owner);
        ASSERT_TRUE(pipe.connect());
        ASSERT_TRUE(link.Open(pipe.socket));
        link.SetPollPause(1);
        link.SetTimeout(LongTimeoutMs);
        link.SetResendTimeout(LongTimeoutMs); // nor a re-send
        link.SetMaxResends(5);
        link.SendFrame(request(1, Mcs::MCS_CONNECT), true);
        ASSERT_EQ(pipe.peerRead(9).size(), 9u);
        if (reset)
            pipe.peer.resetConnection();
        else
            pipe.peer.closeConnection();
        ASSERT_TRUE(waitFor([&] { return !owner.notices.empty(); }));
        EXPECT_EQ(owner.notices[0].code, LinkNotify::LINK_PORT_ERROR);
        EXPECT_EQ(owner.notices[0].generation, link.Generation());
        EXPECT_TRUE(waitFor([&] { return !link.IsOpen(); })) << "the worker ended";
        EXPECT_EQ(owner.noticeCount(LinkNotify::LINK_NO_REPLY), 0);
        EXPECT_TRUE(owner.reads.empty()) << "no line for the end of the stream";
    }
}

TEST_F(NetTransportTest, ConnectionResetUnderAWriteEndsTheLinkWithPortError) {
    ASSERT_TRUE(pipe.connect());
    open();
    link.SetMaxResends(5);
    link.SetTimeout(100); // 5 ms scaled: a first write the reset has not reached yet is re-sent
    pipe.peer.resetConnection();
    link.SendFrame(request(1, Mcs::MCS_CONNECT), true);
    ASSERT_TRUE(waitFor([&] { return !owner.notices.empty(); }));
    EXPECT_EQ(owner.notices[0].code, LinkNotify::LINK_PORT_ERROR);
    EXPECT_EQ(owner.notices[0].generation, link.Generation());
    EXPECT_TRUE(waitFor([&] { return !link.IsOpen(); })) << "the worker ended";
    EXPECT_EQ(owner.noticeCount(LinkNotify::LINK_NO_REPLY), 0);
}

// The link gives the reads back when it closes: the main thread watches the connection
// again, drops what comes and sees the peer close.
TEST_F(NetTransportTest, ClosingTheLinkGivesTheReadsBack) {
    ASSERT_TRUE(pipe.connect());
    open();
    link.Close();
    QSignalSpy disconnected(pipe.socket.get(), &TcpClientSocket::disconnected);
    pipe.peer.write(ack());
    pipe.peer.closeConnection();
    ASSERT_TRUE(disconnected.wait(LoopbackPeer::WaitMs));
    EXPECT_FALSE(pipe.socket->isActive());
}
