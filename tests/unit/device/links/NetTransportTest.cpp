// The Ethernet link over its own transport and a loopback peer playing the processor
// (inside the private network namespace): frames written into the connection and kept as
// the last frame, a socket that is not connected left to the time-outs, and a connection
// reset under a write ending the link at once.
#include "device/McsCodes.h"
#include "device/links/LNetProc.h"
#include "device/links/LinkCodes.h"

#include "LinkTestSupport.h"

#include <gtest/gtest.h>

using namespace linktest;

namespace {

constexpr int LongTimeoutMs = 600000; // no time-out during a test step

class NetTransportTest : public ::testing::Test {
protected:
    void open() {
        ASSERT_TRUE(link.Open(pipe.socket, pipe.lastFrame));
        link.SetTimeout(LongTimeoutMs);
        link.SetPollPause(1);
    }

    ScopedFastEnvironment env;
    FakeOwner owner;
    NetPipe pipe;
    LNetProc link{owner};
};

} // namespace

TEST_F(NetTransportTest, FramesReachThePeerAndEachStaysTheLastFrame) {
    ASSERT_TRUE(pipe.connect());
    open();
    const BSTM connect = request(1, Mcs::MCS_CONNECT), identify = request(1, Mcs::MCS_IDENTIFY);
    link.SendFrame(connect, true);
    link.SendFrame(identify, true);
    EXPECT_EQ(pipe.peerRead(connect.size()), connect);
    EXPECT_EQ(pipe.lastFrame->copy(), connect);
    const BSTM a = ack();
    link.OnReceived(a.data(), int(a.size()));
    EXPECT_EQ(pipe.peerRead(identify.size()), identify) << "the queued frame after the reply";
    EXPECT_EQ(pipe.lastFrame->copy(), identify);
    ASSERT_TRUE(waitFor([&] { return owner.netWrites.size() == 2; }));
    EXPECT_EQ(owner.netWrites, (std::vector<BSTM>{connect, identify}));
    EXPECT_TRUE(owner.usbWrites.empty());
    EXPECT_TRUE(owner.notices.empty());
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
    EXPECT_EQ(pipe.lastFrame->copy(), frame);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(owner.netWrites, (std::vector<BSTM>{frame, frame})) << "written, re-sent once";
    ASSERT_EQ(link.UnansweredFrames().size(), 1u);
    EXPECT_FALSE(link.UnansweredFrames()[0].written) << "the socket took nothing";
}

// The peer resets the connection: the next write (or re-send) finds it broken and the link
// ends at once through its port-error notice, as a closed connection does.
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
