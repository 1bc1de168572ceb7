// The shared link engine through the USB and Ethernet processors: the USB link writes to a
// recording HID device and reads the input reports the test queues on it, the Ethernet link
// writes to and reads from a loopback peer. The worker waits for the main thread to handle
// each frame it delivers, so replies queued together are read before the next frame is
// written, and every step stays under the test's control. How the transports read their
// media in detail is tested in HidTransportTest and NetTransportTest.
#include "device/McsCodes.h"
#include "device/links/LNetProc.h"
#include "device/links/LUsbProc.h"
#include "device/links/LinkCodes.h"

#include "LinkTestSupport.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

using namespace linktest;

namespace {

constexpr int LongTimeoutMs = 600000; // no time-out during a test step
using Doubt = LinkProcessor::Doubt;

class LinkProcessorTest : public ::testing::Test {
protected:
    void SetUp() override {
        link = std::make_unique<LUsbProc>(owner);
        ASSERT_TRUE(link->Open(device));
        link->SetTimeout(LongTimeoutMs);
        link->SetResendTimeout(LongTimeoutMs); // nor a re-send
        link->SetPollPause(1);
    }
    void TearDown() override { link.reset(); }

    // The processor's reply: one input report on the device the link reads.
    void answer(const BSTM& frame) { device->deliver(frame); }

    ScopedFastEnvironment env;
    FakeOwner owner;
    std::shared_ptr<RecordingHidDevice> device = std::make_shared<RecordingHidDevice>();
    std::unique_ptr<LUsbProc> link;
};

BSTM gain(int channel, int value) {
    return request(1, Mcs::GAIN, {std::uint8_t(channel), std::uint8_t(value), 0});
}

} // namespace

TEST_F(LinkProcessorTest, OneFrameInFlightAndQueuedFramesFollowEachReply) {
    const BSTM a = gain(2, 1), b = gain(3, 2), c = request(1, Mcs::MCS_POLL);
    link->SendFrame(a, true);
    link->SendFrame(b, true);
    link->SendFrame(c, true);
    EXPECT_TRUE(link->IsBusy());
    EXPECT_EQ(link->QueuedFrames(), 2u);
    ASSERT_TRUE(waitFor([&] { return device->writeCount() == 1; }));

    answer(ack());
    ASSERT_TRUE(waitFor([&] { return device->writeCount() == 2; }));
    EXPECT_EQ(owner.frames.size(), 1u);
    answer(ack());
    ASSERT_TRUE(waitFor([&] { return device->writeCount() == 3; }));
    answer(ack());
    ASSERT_TRUE(waitFor([&] { return owner.frames.size() == 3; }));
    EXPECT_TRUE(waitFor([&] { return !link->IsBusy(); })) << "the last reply leaves the link idle";
    EXPECT_EQ(device->writes(), (std::vector<BSTM>{a, b, c}));
    EXPECT_EQ(owner.writes, (std::vector<BSTM>{a, b, c})) << "a traffic line per write";
    EXPECT_TRUE(owner.rewrites.empty()) << "only an Ethernet link writes a frame again";
}

TEST_F(LinkProcessorTest, FramesSentByTheHandlerLeaveAfterItReturnsInOrder) {
    const BSTM x = request(1, Mcs::MCS_GET_PRESET_NAME, {0}),
               y = request(1, Mcs::MCS_GET_PRESET_NAME, {1});
    std::size_t writesSeenInHandler = 99;
    owner.onFrame = [&](const BSTM&) {
        if (owner.frames.size() != 1) return;
        link->SendFrame(x, true);
        link->SendFrame(y, true);
        writesSeenInHandler = device->writeCount();
    };
    link->SendFrame(request(1, Mcs::MCS_CONNECT), true);
    ASSERT_TRUE(waitFor([&] { return device->writeCount() == 1; }));
    answer(reply(1, Mcs::REPLY_CONNECT));
    ASSERT_TRUE(waitFor([&] { return device->writeCount() == 2; }));
    EXPECT_EQ(writesSeenInHandler, 1u) << "nothing is written while the handler runs";
    answer(reply(1, Mcs::REPLY_PRESET_NAME, {0}));
    ASSERT_TRUE(waitFor([&] { return device->writeCount() == 3; }));
    const auto w = device->writes();
    EXPECT_EQ(w[1], x);
    EXPECT_EQ(w[2], y);
}

TEST_F(LinkProcessorTest, DraggedFaderSendsOnlyTheNewestWaitingValue) {
    link->SendFrame(gain(2, 10), false);
    ASSERT_TRUE(waitFor([&] { return device->writeCount() == 1; }));
    for (int v = 11; v <= 20; ++v)
        link->SendFrame(gain(2, v), false);
    link->SendFrame(gain(3, 7), false);
    EXPECT_EQ(link->QueuedFrames(), 2u);
    answer(ack());
    ASSERT_TRUE(waitFor([&] { return device->writeCount() == 2; }));
    answer(ack());
    ASSERT_TRUE(waitFor([&] { return device->writeCount() == 3; }));
    const auto w = device->writes();
    EXPECT_EQ(w[1], gain(2, 20));
    EXPECT_EQ(w[2], gain(3, 7)) << "another channel's gain is kept";
}

// An Ethernet link over a loopback connection whose other end the test writes, quiet: no
// idle poll.
class NetStreamLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pipe.connect());
        ASSERT_TRUE(link.Open(pipe.socket));
        link.SetPollPause(1);
    }

    ScopedFastEnvironment env;
    FakeOwner owner;
    NetPipe pipe;
    LNetProc link{owner};
};

// The Ethernet link reads a byte stream whose reads need not fall on the frames' bounds:
// bytes before a frame are skipped, and a frame split over two reads is assembled in order.
TEST_F(NetStreamLinkTest, ReadsAreAssembledInOrderAcrossTheirBounds) {
    link.SetTimeout(LongTimeoutMs);
    link.SetResendTimeout(LongTimeoutMs); // nor a re-send
    const BSTM poll = request(1, Mcs::MCS_POLL);
    link.SendFrame(poll, true);
    link.SendFrame(poll, true);
    ASSERT_EQ(pipe.peerRead(poll.size()), poll);
    const BSTM levels = reply(1, Mcs::REPLY_LEVELS, BSTM(9, 0x10));
    BSTM stream = bytesFromHex("AA BB");
    const BSTM a = ack();
    stream.insert(stream.end(), a.begin(), a.end());
    stream.insert(stream.end(), levels.begin(), levels.end());
    // Two reads; the split falls inside the second frame. The second part is sent once the
    // first was read, so that the two never arrive as one read.
    const BSTM first(stream.begin(), stream.begin() + 15),
        second(stream.begin() + 15, stream.end());
    pipe.peer.write(first);
    ASSERT_TRUE(waitFor([&] { return owner.reads.size() == 1; }));
    pipe.peer.write(second);
    ASSERT_TRUE(waitFor([&] { return owner.frames.size() == 2; }));
    EXPECT_EQ(owner.frames[0], ack());
    EXPECT_EQ(owner.frames[1], levels);
    EXPECT_EQ(owner.reads, (std::vector<BSTM>{first, second}))
        << "a traffic line per read, none per frame off the serial link";
}

// What the lost-change report rests on: the frame in flight counts as written once the
// transport took it; frames waiting behind it, or taken from the queue but not yet written,
// count as never sent; the handled reply takes a frame out.
TEST_F(LinkProcessorTest, UnansweredFramesTellWhetherEachReachedTheTransport) {
    using Frames = std::vector<UnansweredFrame>;
    const BSTM a = gain(2, 10), b = gain(3, 11), c = gain(4, 12);
    EXPECT_TRUE(link->UnansweredFrames().empty());
    link->SendFrame(a, false);
    ASSERT_TRUE(waitFor([&] { return device->writeCount() == 1; }));
    link->SendFrame(b, false);
    link->SendFrame(c, false);
    EXPECT_EQ(link->UnansweredFrames(Doubt::Slipped), (Frames{{a, true}, {b, false}, {c, false}}));

    // Two replies waiting together for a frame written once: the first answers a and moves b
    // into the send buffer; the second, read before b is written, cannot be b's answer, so it
    // moves nothing on: b goes out and waits for a reply of its own, c behind it. (The worker
    // waits for the first reply's handler, which runs only once both are queued.)
    Frames duringSecondReply;
    owner.onFrame = [&](const BSTM&) {
        if (owner.frames.size() == 2) duringSecondReply = link->UnansweredFrames(Doubt::Slipped);
    };
    answer(ack());
    answer(ack());
    ASSERT_TRUE(waitFor([&] { return owner.frames.size() == 2; }));
    EXPECT_EQ(duringSecondReply, (Frames{{a, true}, {b, false}, {c, false}}))
        << "a reply with nothing written in flight: a counts as unconfirmed";
    ASSERT_TRUE(waitFor([&] { return device->writeCount() == 2; }));
    EXPECT_EQ(device->writeCount(), 2u) << "c waits for b's own reply";
    // Had the second reply moved the queue on, c would be written before the next reply is
    // read: the handler of b's answer would see three writes.
    std::size_t writesAtBsAnswer = 0;
    owner.onFrame = [&](const BSTM&) {
        if (owner.frames.size() == 3) writesAtBsAnswer = device->writeCount();
    };
    EXPECT_EQ(link->UnansweredFrames(Doubt::Slipped), (Frames{{a, true}, {b, true}, {c, false}}));
    answer(ack());
    ASSERT_TRUE(waitFor([&] { return device->writeCount() == 3; }));
    EXPECT_EQ(writesAtBsAnswer, 2u) << "c was written before b's answer";
    answer(ack());
    ASSERT_TRUE(waitFor([&] { return !link->IsBusy(); }));
    EXPECT_EQ(device->writes(), (std::vector<BSTM>{a, b, c}));
}

// A frame re-sent after a time-out may be answered once per write. Its first reply answers
// it; the others are its own too: they reach nobody and never move the queue on. A plain
// acknowledgement cannot say which frame it answers, so before the next frame the link asks
// for the levels, whose answer names its request: the acknowledgements that come before that
// answer are the re-sent frame's, and no frame is counted as answered by another's reply.
TEST_F(LinkProcessorTest, SecondReplyToAReSentFrameNeverMovesTheQueueOn) {
    using Frames = std::vector<UnansweredFrame>;
    const BSTM a = gain(1, 10), b = gain(2, 11), c = gain(3, 12),
               levels = request(1, Mcs::MCS_GET_LEVELS);
    link->SetMaxResends(1);
    // 100 ms scaled: a is re-sent once, and keeps that time-out, as the link's question after
    // it does; their silent waits leave the test 400 ms to answer before one is given up.
    link->SetTimeout(2000);
    link->SendFrame(a, true);
    ASSERT_TRUE(waitFor([&] { return device->writeCount() == 2; }));
    link->SetTimeout(LongTimeoutMs);
    link->SetResendTimeout(LongTimeoutMs); // nor a re-send
    link->SendFrame(b, true);
    link->SendFrame(c, true);

    answer(ack());
    ASSERT_TRUE(waitFor([&] { return device->writeCount() == 3; }));
    EXPECT_EQ(device->writes()[2], levels) << "the link asks before it writes b";
    EXPECT_EQ(owner.frames.size(), 1u);
    EXPECT_EQ(link->UnansweredFrames(Doubt::Slipped),
              (Frames{{levels, true}, {b, false}, {c, false}}))
        << "b waits behind the question";

    answer(ack()); // a's second reply
    answer(reply(1, Mcs::REPLY_LEVELS, BSTM(9, 0)));
    ASSERT_TRUE(waitFor([&] { return device->writes().back() == b; }));
    EXPECT_EQ(owner.frames.size(), 1u) << "the owed reply and the question's answer reach nobody";
    EXPECT_EQ(link->UnansweredFrames(Doubt::Slipped), (Frames{{b, true}, {c, false}}))
        << "b is in flight, not answered";
    answer(ack());
    ASSERT_TRUE(waitFor([&] { return device->writes().back() == c; }));
    EXPECT_EQ(owner.frames.size(), 2u);
    std::vector<BSTM> written = device->writes();
    written.erase(std::unique(written.begin(), written.end()), written.end());
    EXPECT_EQ(written, (std::vector<BSTM>{a, levels, b, c}));
}

// A re-sent frame whose second reply never comes holds nothing back: the question's answer
// comes, and the next frame follows it at once.
TEST_F(LinkProcessorTest, AnOwedReplyThatNeverComesHoldsNothingBack) {
    const BSTM a = gain(1, 10), b = gain(2, 11);
    link->SetMaxResends(1);
    link->SetTimeout(2000); // 100 ms scaled
    link->SendFrame(a, true);
    ASSERT_TRUE(waitFor([&] { return device->writeCount() == 2; }));
    link->SetTimeout(LongTimeoutMs);
    link->SetResendTimeout(LongTimeoutMs); // nor a re-send
    link->SendFrame(b, true);
    answer(ack());
    ASSERT_TRUE(waitFor([&] { return device->writeCount() >= 3; }));
    answer(reply(1, Mcs::REPLY_LEVELS, BSTM(9, 0)));
    ASSERT_TRUE(waitFor([&] { return device->writes().back() == b; }));
    EXPECT_EQ(owner.frames.size(), 1u);
    EXPECT_TRUE(owner.notices.empty()) << "nothing was given up";
}

// Where the link cannot tell a reply from another's, the changes it counted as answered are
// reported as not confirmed: after a reply with nothing in flight, every change since replies
// last matched; after a fault, also those answered within one reply time-out. A reply that
// names its request (not a plain acknowledgement) shows that replies match, also after they
// slipped.
TEST_F(LinkProcessorTest, ChangesAnsweredWhileRepliesMayNotMatchAreReportedUnconfirmed) {
    using Frames = std::vector<UnansweredFrame>;
    const BSTM a = gain(1, 10), b = gain(2, 11), levels = request(1, Mcs::MCS_GET_LEVELS);
    auto exchange = [&](const BSTM& frame, const BSTM& answerFrame) {
        const std::size_t handled = owner.frames.size();
        const std::size_t written = device->writeCount();
        link->SendFrame(frame, true);
        ASSERT_TRUE(waitFor([&] { return device->writeCount() == written + 1; }));
        answer(answerFrame);
        ASSERT_TRUE(waitFor([&] { return owner.frames.size() == handled + 1 && !link->IsBusy(); }));
    };
    exchange(a, ack());
    EXPECT_TRUE(link->UnansweredFrames(Doubt::Slipped).empty()) << "no slip, no fault";
    EXPECT_EQ(link->UnansweredFrames(Doubt::AfterFault), (Frames{{a, true}}))
        << "a fault right after a plain acknowledgement";
    exchange(levels, reply(1, Mcs::REPLY_LEVELS, BSTM(9, 0)));
    EXPECT_TRUE(link->UnansweredFrames(Doubt::AfterFault).empty())
        << "the levels reply names its request";

    exchange(b, ack());
    answer(ack()); // nothing in flight: one reply too many
    ASSERT_TRUE(waitFor([&] { return owner.frames.size() == 4; }));
    EXPECT_EQ(link->UnansweredFrames(Doubt::Slipped), (Frames{{b, true}}));
    EXPECT_TRUE(link->UnansweredFrames(Doubt::None).empty()) << "the editor's clean close";
    exchange(levels, reply(1, Mcs::REPLY_LEVELS, BSTM(9, 0)));
    EXPECT_TRUE(link->UnansweredFrames(Doubt::AfterFault).empty())
        << "a reply that names its own request: replies pair again";
}

TEST_F(NetStreamLinkTest, BeforeTheFirstSendBytesArriveIn64ByteChunks) {
    const BSTM junk(100, 0x42);
    pipe.peer.write(junk);
    ASSERT_TRUE(waitFor([&] { return owner.frames.size() == 1; }));
    EXPECT_EQ(owner.frames[0], BSTM(64, 0x42));

    // The first send switches to framing; the 36 raw bytes left over are dropped.
    link.SetTimeout(LongTimeoutMs);
    link.SetResendTimeout(LongTimeoutMs); // nor a re-send
    link.SendFrame(request(1, Mcs::MCS_CONNECT), true);
    EXPECT_EQ(pipe.peerRead(9), request(1, Mcs::MCS_CONNECT));
    ASSERT_TRUE(waitFor([&] { return owner.writes.size() == 1; }));
    pipe.peer.write(ack());
    ASSERT_TRUE(waitFor([&] { return owner.frames.size() == 2; }));
    EXPECT_EQ(owner.frames[1], ack());
}

TEST_F(LinkProcessorTest, ClosedLinkDropsFramesAndBytes) {
    link->Close();
    EXPECT_FALSE(link->IsOpen());
    link->SendFrame(request(1, Mcs::MCS_POLL), false);
    answer(ack());
    // Close() joined the worker, so anything it posted is queued by now.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(device->writeCount(), 0u);
    EXPECT_TRUE(owner.frames.empty());
    EXPECT_TRUE(owner.notices.empty()) << "a worker that ends in time posts nothing";
    EXPECT_FALSE(link->Open(device)) << "a link opens once";
}

TEST_F(LinkProcessorTest, IdlePollPausedOrBusyHandsNothingOver) {
    link->OnPollTimer();
    EXPECT_FALSE(link->IsBusy()) << "poll pause 1";
    link->SetPollPause(0);
    link->SendFrame(request(1, Mcs::MCS_IDENTIFY), true);
    link->OnPollTimer();
    EXPECT_EQ(link->QueuedFrames(), 0u) << "busy";
    EXPECT_EQ(link->Timeout(), LongTimeoutMs);
}

TEST(LinkIdlePollTest, IdleLinkSendsPollForItsUnitAndSetsTheTimeout) {
    ScopedFastEnvironment env;
    FakeOwner owner;
    owner.deviceId = 1;
    LUsbProc link(owner);
    auto device = std::make_shared<RecordingHidDevice>();
    // The device answers each frame as it is written (the link's transport keeps it alive).
    device->onWrite = [d = device.get()](const BSTM&) { d->deliver(ack()); };
    ASSERT_TRUE(link.Open(device));
    ASSERT_TRUE(waitFor([&] { return device->writeCount() >= 2; }));
    EXPECT_EQ(hexFromBytes(device->writes()[0]), "10 02 00 01 01 12 10 03 13");
    EXPECT_EQ(link.Timeout(), 5000);
    link.SetUnitId(7);
    const BSTM poll7 = request(7, Mcs::MCS_POLL);
    EXPECT_TRUE(waitFor([&] {
        const auto w = device->writes();
        return std::find(w.begin(), w.end(), poll7) != w.end();
    })) << "later polls carry the new unit id";
}

TEST(LinkGiveUpTest, SilentDeviceGetsTwoResendsThenNoReplyWithTheUnitId) {
    ScopedFastEnvironment env;
    for (bool usb : {true, false}) {
        SCOPED_TRACE(usb ? "USB" : "Ethernet");
        FakeOwner owner;
        auto device = std::make_shared<RecordingHidDevice>();
        NetPipe pipe;
        std::unique_ptr<LinkProcessor> link;
        if (usb) {
            auto p = std::make_unique<LUsbProc>(owner);
            ASSERT_TRUE(p->Open(device));
            link = std::move(p);
        } else {
            ASSERT_TRUE(pipe.connect());
            auto p = std::make_unique<LNetProc>(owner);
            ASSERT_TRUE(p->Open(pipe.socket));
            link = std::move(p);
        }
        link->SetPollPause(1);
        link->SetMaxResends(2);
        link->SetTimeout(100); // 5 ms scaled
        const BSTM frame = request(9, Mcs::MCS_CONNECT);
        link->SendFrame(frame, true);
        ASSERT_TRUE(waitFor([&] { return owner.noticeCount(LinkNotify::LINK_NO_REPLY) >= 2; }));
        const std::vector<BSTM> thrice{frame, frame, frame};
        if (usb) {
            EXPECT_EQ(device->writes(), thrice)
                << "written once, re-sent twice, nothing after the give-up";
        } else {
            BSTM bytes = frame;
            bytes.insert(bytes.end(), frame.begin(), frame.end());
            bytes.insert(bytes.end(), frame.begin(), frame.end());
            EXPECT_EQ(pipe.peer.readAvailable(), bytes)
                << "written once, re-sent twice, nothing after the give-up";
        }
        EXPECT_EQ(owner.writes, thrice) << "a traffic line per write";
        EXPECT_EQ(owner.notices[0].argument, 9);
        EXPECT_EQ(owner.notices[0].generation, link->Generation());
        EXPECT_TRUE(link->IsBusy()) << "a frame given up keeps the link busy";
        EXPECT_TRUE(link->IsOpen());
    }
}

// A frame the link gave up on was written all the same: the processor may have applied it.
// It is reported byte for byte as it was handed over, so nothing downstream reads a give-up
// as a different frame.
TEST(LinkGiveUpTest, AFrameGivenUpStillCountsAsWritten) {
    ScopedFastEnvironment env;
    FakeOwner owner;
    LUsbProc link(owner);
    ASSERT_TRUE(link.Open(std::make_shared<RecordingHidDevice>()));
    link.SetPollPause(1);
    link.SetMaxResends(0);
    link.SetTimeout(100); // 5 ms scaled
    const BSTM frame = gain(2, 10);
    link.SendFrame(frame, false);
    ASSERT_TRUE(waitFor([&] { return owner.noticeCount(LinkNotify::LINK_NO_REPLY) >= 1; }));
    const std::vector<UnansweredFrame> frames = link.UnansweredFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].written);
    EXPECT_EQ(frames[0].bytes, frame) << "the give-up leaves the frame's bytes as they were";
}

// A report the device refused never reached the processor, nor did a frame handed over
// after the worker ended and before its notice was handled: both are "not sent".
TEST_F(LinkProcessorTest, FramesThatNeverLeftAreNotSent) {
    using Frames = std::vector<UnansweredFrame>;
    const BSTM a = gain(1, 10), b = gain(2, 11);
    device->refuse = true;
    link->SendFrame(a, true);
    ASSERT_TRUE(waitFor([&] { return !link->IsOpen(); }));
    link->SendFrame(b, true);
    EXPECT_EQ(link->UnansweredFrames(), (Frames{{a, false}, {b, false}}));
    ASSERT_TRUE(waitFor([&] { return owner.noticeCount(LinkNotify::LINK_PORT_ERROR) == 1; }));
}

TEST(LinkSkippedWriteTest, AFrameWithNoDeviceToTakeItIsNotSent) {
    ScopedFastEnvironment env;
    FakeOwner owner;
    LUsbProc link(owner);
    ASSERT_TRUE(link.Open(nullptr)); // no device held
    link.SetPollPause(1);
    link.SetTimeout(100); // 5 ms scaled: the write is tried again, then given up
    const BSTM frame = gain(2, 10);
    link.SendFrame(frame, true);
    // The link gives the frame up again every few time-outs; once it has, the frame is held
    // as it will stay.
    ASSERT_TRUE(waitFor([&] { return owner.noticeCount(LinkNotify::LINK_NO_REPLY) >= 1; }));
    const std::vector<UnansweredFrame> held = link.UnansweredFrames();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_FALSE(held[0].written) << "tried three times, taken by no device";
}

TEST(LinkStopTest, WorkerStuckInAWritePostsStopTimeoutAndIsStillJoined) {
    ScopedFastEnvironment env;
    FakeOwner owner;
    auto link = std::make_unique<LUsbProc>(owner);
    auto device = std::make_shared<RecordingHidDevice>();
    std::mutex m;
    std::condition_variable cv;
    bool inWrite = false;
    device->onWrite = [&](const BSTM&) {
        std::unique_lock lock(m);
        inWrite = true;
        cv.notify_all();
        // Longer than the (scaled) 5000 ms stop wait, but bounded.
        cv.wait_for(lock, std::chrono::milliseconds(600), [] { return false; });
    };
    ASSERT_TRUE(link->Open(device));
    link->SetPollPause(1);
    link->SendFrame(request(1, Mcs::MCS_CONNECT), true);
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return inWrite; }));
    }
    link->Close();
    EXPECT_FALSE(link->IsOpen());
    ASSERT_TRUE(waitFor([&] { return !owner.notices.empty(); }));
    EXPECT_EQ(owner.notices[0].code, LinkNotify::LINK_STOP_TIMEOUT);
    EXPECT_EQ(owner.notices[0].argument, 0);
    EXPECT_EQ(owner.notices[0].generation, link->Generation());
}

TEST(LinkGenerationTest, EveryLinkHasItsOwnGeneration) {
    FakeOwner owner;
    LUsbProc a(owner);
    LUsbProc b(owner);
    LNetProc c(owner);
    EXPECT_NE(a.Generation(), b.Generation());
    EXPECT_NE(b.Generation(), c.Generation());
}

TEST_F(LinkProcessorTest, DeletingTheLinkInsideANestedLoopOfTheHandlerIsSafe) {
    bool handlerReturned = false;
    owner.onFrame = [&](const BSTM&) {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            link->SendFrame(request(1, Mcs::MCS_POLL), true);
            link->Close();
            EXPECT_FALSE(link->IsOpen());
            link.reset();
            loop.quit();
        });
        loop.exec();
        handlerReturned = true;
    };
    link->SendFrame(request(1, Mcs::MCS_CONNECT), true);
    ASSERT_TRUE(waitFor([&] { return device->writeCount() == 1; }));
    // Two replies waiting together: the second must never reach the owner once the link is
    // gone.
    answer(ack());
    answer(ack());
    ASSERT_TRUE(waitFor([&] { return handlerReturned; }));
    EXPECT_EQ(link, nullptr);
    // The destructor joined the worker, so anything it posted is queued by now.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(owner.frames.size(), 1u);
    EXPECT_EQ(device->writeCount(), 1u);
}

// A time-out set while a frame is in flight is for the frames handed over after it: a preset
// file opened while the level request in flight went unanswered set the stream's 50 s, and
// the dead processor's link then took minutes, not seconds, to end. A frame handed over with
// such a long time-out (the processor's time to work on it) is re-sent after the online
// time-out within the limit, and given up once its own time-out ran out.
TEST_F(LinkProcessorTest, AFrameKeepsItsTimeOutAndALongOneIsResentAndWaitedOnce) {
    link->SetMaxResends(2);
    link->SetTimeout(100); // 5 ms scaled
    const BSTM a = gain(1, 10), b = gain(2, 11);
    link->SendFrame(a, true);
    ASSERT_TRUE(waitFor([&] { return device->writeCount() >= 1; }));
    link->SetTimeout(LongTimeoutMs);
    link->SetResendTimeout(LongTimeoutMs); // nor a re-send
    link->SendFrame(b, true);
    ASSERT_TRUE(waitFor([&] { return owner.notices.size() == 1; }))
        << "a keeps its 5 ms: re-sent twice, then the silent waits and the give-up";
    EXPECT_EQ(device->writes(), (std::vector<BSTM>{a, a, a}));
    EXPECT_EQ(owner.notices[0].code, LinkNotify::LINK_NO_REPLY);

    FakeOwner longOwner; // the first link goes on giving up every 35 ms: its own notices
    auto longLink = std::make_unique<LUsbProc>(longOwner);
    auto longDevice = std::make_shared<RecordingHidDevice>();
    ASSERT_TRUE(longLink->Open(longDevice));
    longLink->SetPollPause(1);
    longLink->SetMaxResends(2);
    // Scaled 20 times shorter: re-sent after 50 ms, given up after 500 ms.
    longLink->SetResendTimeout(1000);
    longLink->SetTimeout(LinkTiming::LongestResentTimeoutMs + 1);
    longLink->SendFrame(a, true);
    ASSERT_TRUE(waitFor([&] { return longOwner.notices.size() == 1; }));
    EXPECT_EQ(longDevice->writes(), (std::vector<BSTM>{a, a, a}))
        << "re-sent twice, then waited for in silence and given up";
}

// A chain sets its time-out and hands its frames over, and may set another before they are
// written (the preset-file stream does): each frame waits with the time-out in force when it
// was handed over.
TEST_F(LinkProcessorTest, AFrameWaitsWithTheTimeOutInForceWhenItWasHandedOver) {
    const BSTM a = gain(1, 10), b = gain(2, 11);
    link->SetMaxResends(1);
    link->SendFrame(a, true);
    ASSERT_TRUE(waitFor([&] { return device->writeCount() == 1; }));
    link->SetTimeout(2000); // 100 ms scaled
    link->SendFrame(b, true);
    link->SetTimeout(LongTimeoutMs); // before b is written: not b's
    answer(ack());
    ASSERT_TRUE(waitFor([&] { return device->writeCount() == 3; }))
        << "b is re-sent after its own 100 ms";
    EXPECT_EQ(device->writes(), (std::vector<BSTM>{a, b, b}));
}
