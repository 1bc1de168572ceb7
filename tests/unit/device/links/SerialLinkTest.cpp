// The serial link processor over a real pseudo-terminal, with a small peer on the
// master side playing the processor.
#include "device/McsCodes.h"
#include "device/links/LCommProc.h"
#include "device/links/LinkCodes.h"

#include "LinkTestSupport.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

using namespace linktest;

namespace {

class SerialLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(peer.ok()) << "no pseudo-terminal";
        link = std::make_unique<LCommProc>(owner);
        ASSERT_TRUE(link->Open(peer.slavePath())) << link->ErrorString().toStdString();
        // SetPollPause(1) is set for every test; IdlePollGoesOutOnTheWire lowers it to 0 to see
        // the idle poll go out.
        link->SetPollPause(1);
    }
    void TearDown() override {
        // The link is destroyed before the peer stops, so it closes while the other end of the
        // terminal still exists.
        link.reset();
        peer.stop();
    }

    // Members are destroyed in reverse order, so the link, which was built on owner, goes before
    // owner and peer.
    ScopedFastEnvironment env;
    FakeOwner owner;
    PtyPeer peer;
    std::unique_ptr<LCommProc> link;
};

} // namespace

TEST_F(SerialLinkTest, FramesTravelInOrderOneAtATime) {
    peer.start(true);
    // With both time-outs this long, neither a give-up nor a re-send can happen, so the order seen
    // comes from replies alone.
    link->SetTimeout(600000);
    link->SetResendTimeout(600000); // nor a re-send
    std::vector<BSTM> sent;
    for (int i = 0; i < 6; ++i)
        sent.push_back(request(1, Mcs::GAIN, {std::uint8_t(i), 0, 0}));
    // Half handed over at once, half from inside the reply handler.
    owner.onFrame = [&](const BSTM&) {
        // The handler runs once per reply; at the first reply it hands over frames 3 to 5 from
        // inside the handler, while frames 1 and 2 still wait.
        if (owner.frames.size() == 1)
            for (int i = 3; i < 6; ++i)
                link->SendFrame(sent[i], true);
    };
    for (int i = 0; i < 3; ++i)
        link->SendFrame(sent[i], true);
    ASSERT_TRUE(waitFor([&] { return owner.frames.size() == 6; }));
    EXPECT_EQ(peer.received(), sent);
    // The peer counts frames that arrived before the previous one was answered; 1 means the link
    // waited for each reply.
    EXPECT_EQ(peer.maxUnanswered(), 1) << "never two frames in flight";
    for (const BSTM& f : owner.frames)
        EXPECT_EQ(f, ack());
    // Traffic lines: each frame once when it went into the send buffer, each reply once.
    ASSERT_TRUE(waitFor([&] { return owner.writes.size() == 6 && owner.reads.size() == 6; }));
    EXPECT_EQ(owner.writes, sent);
    EXPECT_TRUE(waitFor([&] { return !link->IsBusy(); }));
}

TEST_F(SerialLinkTest, SilentPeerSeesThreeWritesAndTheOwnerNoReply) {
    peer.start(false);
    // With two re-sends allowed, a serial link writes the frame once, re-sends it twice and gives
    // up at the third time-out.
    link->SetMaxResends(2);
    link->SetTimeout(200); // 10 ms scaled
    const BSTM frame = request(3, Mcs::MCS_CONNECT);
    link->SendFrame(frame, true);
    // Waiting for a second give-up shows that the next cycle writes nothing more: the peer still
    // holds exactly three frames.
    ASSERT_TRUE(waitFor([&] { return owner.noticeCount(LinkNotify::LINK_NO_REPLY) >= 2; }));
    EXPECT_EQ(owner.notices[0].code, LinkNotify::LINK_NO_REPLY);
    // The argument is the unit id 3 given to request, not the code.
    EXPECT_EQ(owner.notices[0].argument, 3) << "the unit id of the frame given up";
    // The notice carries the link's current generation, so the owner can match it to this open.
    EXPECT_EQ(owner.notices[0].generation, link->Generation());
    EXPECT_EQ(peer.received(), (std::vector<BSTM>{frame, frame, frame}));
    EXPECT_EQ(owner.writes.size(), 1u) << "re-sends make no traffic line";
}

// The serial re-send writes the last frame sent, never the reply that came in meanwhile.
TEST_F(SerialLinkTest, ResendAfterAReplyWritesTheLastFrameSent) {
    peer.start(true);
    link->SetMaxResends(2);
    link->SetTimeout(200);
    const BSTM frame = request(1, Mcs::GAIN, {2, 0x18, 0x01});
    link->SendFrame(frame, false);
    // The peer answers, yet the frame is written at least three times; each copy must equal the
    // frame, not the reply that came in between.
    ASSERT_TRUE(waitFor([&] { return peer.receivedCount() >= 3; }));
    for (const BSTM& f : peer.received())
        EXPECT_EQ(f, frame);
}

TEST_F(SerialLinkTest, IdlePollGoesOutOnTheWire) {
    peer.start(true);
    link->SetPollPause(0);
    ASSERT_TRUE(waitFor([&] { return peer.receivedCount() >= 1; }));
    EXPECT_EQ(hexFromBytes(peer.received()[0]), "10 02 00 01 01 12 10 03 13");
    // Timeout() still reads 2000 here because this test never sets it.
    EXPECT_EQ(link->Timeout(), 2000);
}

TEST_F(SerialLinkTest, PortDisappearingEndsTheWorkerWithPortError) {
    peer.start(true);
    link->SetTimeout(600000);
    link->SetResendTimeout(600000); // nor a re-send
    link->SendFrame(request(1, Mcs::MCS_CONNECT), true);
    ASSERT_TRUE(waitFor([&] { return owner.frames.size() == 1; }));
    // Hanging up the master side makes the worker fail on the port.
    peer.hangUp();
    ASSERT_TRUE(waitFor([&] { return !owner.notices.empty(); }));
    EXPECT_EQ(owner.notices[0].code, LinkNotify::LINK_PORT_ERROR);
    // The argument is byte 2 of the frame sent, as its message says.
    EXPECT_EQ(owner.notices[0].argument, 0) << "byte 2 of the frame sent";
    EXPECT_TRUE(waitFor([&] { return !link->IsOpen(); }));
    // Once the worker has ended, SendFrame drops the frame, and Close posts no second notice.
    link->SendFrame(request(1, Mcs::MCS_POLL), true); // dropped
    link->Close();
    EXPECT_EQ(owner.notices.size(), 1u) << "closing a link whose worker ended posts nothing";
}

TEST_F(SerialLinkTest, ClosingFromANestedLoopInsideTheHandlerEndsTheWorker) {
    peer.start(true);
    link->SetTimeout(600000);
    link->SetResendTimeout(600000); // nor a re-send
    bool closedInside = false;
    owner.onFrame = [&](const BSTM&) {
        // A modal step inside the handler, during which the user goes offline.
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            link->Close();
            closedInside = !link->IsOpen();
            loop.quit();
        });
        loop.exec();
        // This frame is sent after Close, so neither the peer nor the owner may see it.
        link->SendFrame(request(1, Mcs::MCS_POLL), true); // dropped: closed
    };
    link->SendFrame(request(1, Mcs::MCS_CONNECT), true);
    ASSERT_TRUE(waitFor([&] { return closedInside; }));
    // Close() joined the worker, so anything it posted is queued by now.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(owner.frames.size(), 1u);
    EXPECT_EQ(peer.receivedCount(), 1u);
    EXPECT_TRUE(owner.notices.empty());
    link.reset();
}

TEST(SerialOpenTest, RefusedOpens) {
    ScopedFastEnvironment env;
    FakeOwner owner;
    PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    struct Case {
        const char* name;
        QString path;
        unsigned baud;
        int parity;
    };
    // Each case fails on one ground alone, and every refused open must leave an error string and a
    // closed link.
    const Case cases[] = {
        {"missing device", QStringLiteral("/dev/zx417-no-such-port"), 115200, 0},
        {"empty path", QString(), 115200, 0},
        {"baud below 1200", peer.slavePath(), 600, 0},
        {"baud above 128000", peer.slavePath(), 230400, 0},
        {"not a terminal", QStringLiteral("/dev/null"), 115200, 0},
        {"parity out of range", peer.slavePath(), 115200, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LCommProc link(owner);
        EXPECT_FALSE(link.Open(c.path, c.baud, 8, c.parity, 0));
        EXPECT_FALSE(link.ErrorString().isEmpty());
        EXPECT_FALSE(link.IsOpen());
    }
    LCommProc link(owner);
    ASSERT_TRUE(link.Open(peer.slavePath()));
    // A second Open on a link that is already open is refused as well.
    EXPECT_FALSE(link.Open(peer.slavePath())) << "an open link refuses a second open";
}
