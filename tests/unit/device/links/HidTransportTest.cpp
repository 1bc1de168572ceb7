// The USB link over its own transport: each frame written as one output report to the
// device the session handed over, a traffic line per write, a device that refuses a write
// ending the link at once, and input reports read from the device's queue on the worker,
// each one frame for the link.
#include "device/links/HidTransport.h"
#include "device/McsCodes.h"
#include "device/links/LUsbProc.h"
#include "device/links/LinkCodes.h"

#include "LinkTestSupport.h"

#include <gtest/gtest.h>

using namespace linktest;

namespace {

constexpr int LongTimeoutMs = 600000; // no time-out during a test step

class HidTransportTest : public ::testing::Test {
protected:
    void SetUp() override { open(device); }
    void open(std::shared_ptr<HidDeviceHandle> d) {
        ASSERT_TRUE(link.Open(std::move(d)));
        link.SetTimeout(LongTimeoutMs);
        link.SetResendTimeout(LongTimeoutMs); // nor a re-send
        link.SetPollPause(1);
    }

    ScopedFastEnvironment env;
    FakeOwner owner;
    std::shared_ptr<RecordingHidDevice> device = std::make_shared<RecordingHidDevice>();
    LUsbProc link{owner};
};

// Writes before the fixture's link opens.
class HidTransportWriteTest : public HidTransportTest {
protected:
    void SetUp() override {}
};

} // namespace

TEST_F(HidTransportWriteTest, EachFrameIsOneReportOfReportIdFrameAndFiller) {
    const BSTM frame = request(1, Mcs::MCS_POLL);
    ASSERT_EQ(frame.size(), 9u);
    const struct {
        const char* name;
        int reportLength;
        bool written;
    } cases[] = {{"usual 65-byte report", 65, true},
                 {"exact fit", 10, true},
                 {"frame does not fit", 9, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeOwner owner;
        const auto device = std::make_shared<RecordingHidDevice>(c.reportLength);
        LUsbProc link(owner);
        ASSERT_TRUE(link.Open(device));
        // A frame that does not fit is given up after its re-send: the link's notice shows
        // that it has tried both writes.
        link.SetTimeout(c.written ? LongTimeoutMs : 100); // 5 ms scaled
        link.SetMaxResends(1);
        link.SetPollPause(1);
        link.SendFrame(frame, true);
        if (c.written) {
            ASSERT_TRUE(waitFor([&] { return owner.writes.size() == 1; }));
            const auto reports = device->reports();
            ASSERT_EQ(reports.size(), 1u);
            std::vector<std::uint8_t> expected(std::size_t(c.reportLength), 0);
            std::copy(frame.begin(), frame.end(), expected.begin() + 1);
            EXPECT_EQ(reports[0], expected) << "report ID 0, the frame, zero filler";
            EXPECT_EQ(owner.writes[0], frame) << "the traffic line carries the frame";
        } else {
            ASSERT_TRUE(waitFor([&] { return owner.noticeCount(LinkNotify::LINK_NO_REPLY) >= 1; }));
            EXPECT_TRUE(device->reports().empty());
            EXPECT_TRUE(owner.writes.empty()) << "no line for a frame not sent";
            ASSERT_EQ(link.UnansweredFrames().size(), 1u);
            EXPECT_FALSE(link.UnansweredFrames()[0].written);
        }
        EXPECT_TRUE(link.IsOpen());
    }
}

// Without a device, or with one the session let go (unplugged, checked in), nothing goes
// out and no traffic line is made; the link is left to its time-outs and the unplug.
TEST_F(HidTransportWriteTest, NothingIsWrittenWithoutAnOpenDevice) {
    for (bool letGo : {false, true}) {
        SCOPED_TRACE(letGo ? "device let go" : "no device");
        FakeOwner owner;
        LUsbProc link(owner);
        const auto device = std::make_shared<RecordingHidDevice>();
        device->letGo = letGo;
        ASSERT_TRUE(link.Open(letGo ? device : nullptr));
        link.SetPollPause(1);
        link.SetMaxResends(1);
        link.SetTimeout(100); // 5 ms scaled: the re-send is skipped too
        const BSTM frame = request(1, Mcs::MCS_CONNECT);
        link.SendFrame(frame, true);
        ASSERT_TRUE(waitFor([&] { return owner.noticeCount(LinkNotify::LINK_NO_REPLY) >= 1; }));
        EXPECT_EQ(device->writeCount(), 0u);
        EXPECT_TRUE(owner.writes.empty());
        EXPECT_EQ(owner.noticeCount(LinkNotify::LINK_PORT_ERROR), 0);
        ASSERT_EQ(link.UnansweredFrames().size(), 1u);
        EXPECT_FALSE(link.UnansweredFrames()[0].written) << "nothing went out";
    }
}

// A HID device that refuses a report is gone or failing: the link ends at once through its
// port-error notice instead of re-sending into it until LINK_NO_REPLY.
TEST_F(HidTransportTest, RefusedWriteEndsTheLinkWithPortError) {
    link.SetMaxResends(3);
    device->refuse = true;
    const BSTM frame = request(1, Mcs::MCS_CONNECT);
    link.SendFrame(frame, true);
    ASSERT_TRUE(waitFor([&] { return !owner.notices.empty(); }));
    EXPECT_EQ(owner.notices[0].code, LinkNotify::LINK_PORT_ERROR);
    EXPECT_EQ(owner.notices[0].generation, link.Generation());
    EXPECT_TRUE(waitFor([&] { return !link.IsOpen(); })) << "the worker ended";
    EXPECT_EQ(owner.writes, std::vector<BSTM>{frame}) << "the attempt still shows";
    link.SendFrame(request(1, Mcs::MCS_POLL), true);
    device->refuse = false;
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(device->writeCount(), 0u) << "an ended link writes nothing more";
    EXPECT_EQ(owner.notices.size(), 1u);
}

// The session lets go of an unplugged device on the main thread while the worker is inside
// a write to it: the transport's own share keeps the device until the link closed.
TEST_F(HidTransportWriteTest, DeviceLetGoDuringAWriteLivesUntilTheLinkCloses) {
    std::mutex m;
    std::condition_variable cv;
    bool inWrite = false, release = false;
    auto slow = std::make_shared<RecordingHidDevice>();
    slow->onWrite = [&](const BSTM&) {
        std::unique_lock lock(m);
        inWrite = true;
        cv.notify_all();
        cv.wait_for(lock, std::chrono::seconds(5), [&] { return release; });
    };
    const std::weak_ptr<RecordingHidDevice> watch = slow;
    open(std::move(slow));
    link.SendFrame(request(1, Mcs::MCS_CONNECT), true);
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return inWrite; }));
    }
    device.reset(); // the session's share
    EXPECT_FALSE(watch.expired()) << "the write in progress still has the device";
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    ASSERT_TRUE(waitFor([&] { return owner.writes.size() == 1; }));
    EXPECT_FALSE(watch.expired()) << "the open link keeps it";
    link.Close();
    EXPECT_TRUE(watch.expired()) << "released with the link";
}

// An input report is read from the device's queue on the worker: one frame per report,
// only the bytes the report holds, and its "USB R " traffic; a report whose length byte
// reads as negative, or that has none, carries nothing and makes no line.
TEST_F(HidTransportTest, InputReportsReachTheLinkOneFrameEach) {
    const BSTM frame{0x10, 0x02, 0x01, 0x00, 0x01, 0x10, 0x10, 0x03, 0x13};
    const struct {
        const char* name;
        BSTM data;
        BSTM listed; // empty: nothing handed over
    } cases[] = {
        {"frame shorter than the report",
         {0x10, 0x02, 0x01, 0x00, 0x01, 0x10, 0x10, 0x03, 0x13, 0xEE, 0xEE},
         frame},
        {"report shorter than its frame",
         {0x10, 0x02, 0x01, 0x00, 0x05, 0x10},
         {0x10, 0x02, 0x01, 0x00, 0x05, 0x10}},
        {"length byte read as negative",
         {0x10, 0x02, 0x01, 0x00, 0xF0, 0x10, 0x10, 0x03, 0x00},
         {}},
        {"no length byte", {0x10, 0x02, 0x01, 0x00}, {}},
    };
    link.SendFrame(request(1, Mcs::MCS_CONNECT), true); // replies are framed from now on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owner.reads.clear();
        device->deliver(c.data, true);
        // A whole report after it shows when the worker has taken this one: the reports are
        // read in order, and nothing is delivered after it.
        device->deliver(frame);
        const std::vector<BSTM> expected =
            c.listed.empty() ? std::vector<BSTM>{frame} : std::vector<BSTM>{c.listed, frame};
        ASSERT_TRUE(waitFor(
            [&] { return owner.reads.size() >= expected.size() && owner.reads.back() == frame; }));
        EXPECT_EQ(owner.reads, expected);
    }
    ASSERT_FALSE(owner.frames.empty());
    EXPECT_EQ(owner.frames[0], frame) << "the first report's frame reached the link";
}

// Reports are the link's only while it is open: one that came before it took the device,
// or after it closed, is dropped.
TEST_F(HidTransportWriteTest, ReportsOutsideTheLinkAreDropped) {
    device->deliver(ack());
    open(device);
    // Reports are read in order: once a later one is listed, the first would have been.
    const BSTM later = reply(1, Mcs::REPLY_CONNECT);
    device->deliver(later);
    ASSERT_TRUE(waitFor([&] { return !owner.reads.empty(); }));
    EXPECT_EQ(owner.reads, std::vector<BSTM>{later}) << "the one that came before the link";
    link.Close();
    device->deliver(ack());
    std::vector<std::uint8_t> left;
    EXPECT_FALSE(device->input().pop(left)) << "nobody keeps reports for a closed link";
}
