// The USB link over its own transport: each frame written as one output report to the
// device the session's slot holds at that moment, a traffic line per write, and a device
// that refuses a write ending the link at once.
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
    void SetUp() override {
        slot->hold(device);
        ASSERT_TRUE(link.Open(slot));
        link.SetTimeout(LongTimeoutMs);
        link.SetPollPause(1);
    }
    void answer() {
        const BSTM a = ack();
        link.OnReceived(a.data(), int(a.size()));
    }

    ScopedFastEnvironment env;
    FakeOwner owner;
    std::shared_ptr<RecordingHidDevice> device = std::make_shared<RecordingHidDevice>();
    std::shared_ptr<HidDeviceSlot> slot = std::make_shared<HidDeviceSlot>();
    LUsbProc link{owner};
};

} // namespace

TEST_F(HidTransportTest, EachFrameIsOneReportOfReportIdFrameAndFiller) {
    const BSTM frame = request(1, Mcs::MCS_CONNECT);
    link.SendFrame(frame, true);
    ASSERT_TRUE(waitFor([&] { return owner.usbWrites.size() == 1; }));
    const auto reports = device->reports();
    ASSERT_EQ(reports.size(), 1u);
    std::vector<std::uint8_t> expected(RecordingHidDevice::ReportLength, 0);
    std::copy(frame.begin(), frame.end(), expected.begin() + 1);
    EXPECT_EQ(reports[0], expected) << "report ID 0, the frame, zero filler to 65 bytes";
    EXPECT_EQ(owner.usbWrites[0], frame) << "the traffic line carries the frame";
    EXPECT_TRUE(link.IsOpen());
}

// The session changes what it holds on the main thread (unplug, check-out) while the link
// is open. Without a device nothing goes out and no traffic line is made; the re-send goes
// to the device held then, and so does the next frame.
TEST_F(HidTransportTest, WritesGoToTheDeviceHeldAtThatMoment) {
    const BSTM first = request(1, Mcs::MCS_CONNECT), second = request(1, Mcs::MCS_IDENTIFY);
    slot->hold(nullptr);
    link.SetMaxResends(1);
    link.SetTimeout(2000); // 100 ms scaled: the skipped write is over before the re-send
    link.SendFrame(first, true);
    link.SendFrame(second, true);
    ASSERT_TRUE(
        waitFor([&] { return link.QueuedFrames() == 1 && link.UnansweredFrames().size() == 2; }));
    QTest::qWait(20);
    EXPECT_FALSE(link.UnansweredFrames()[0].written) << "nothing held: nothing went out";

    const auto other = std::make_shared<RecordingHidDevice>();
    slot->hold(other);
    ASSERT_TRUE(waitFor([&] { return other->writeCount() == 1; })) << "the re-send";
    link.SetTimeout(LongTimeoutMs);
    answer();
    ASSERT_TRUE(waitFor([&] { return other->writeCount() == 2; }));
    EXPECT_EQ(other->writes(), (std::vector<BSTM>{first, second}));
    EXPECT_EQ(device->writeCount(), 0u) << "the device let go gets nothing";
    ASSERT_TRUE(waitFor([&] { return owner.usbWrites.size() == 2; }));
    EXPECT_EQ(owner.usbWrites, (std::vector<BSTM>{first, second}))
        << "no line for a frame not sent";
    EXPECT_TRUE(owner.notices.empty());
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
    EXPECT_EQ(owner.usbWrites, std::vector<BSTM>{frame}) << "the attempt still shows";
    link.SendFrame(request(1, Mcs::MCS_POLL), true);
    device->refuse = false;
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(device->writeCount(), 0u) << "an ended link writes nothing more";
    EXPECT_EQ(owner.notices.size(), 1u);
}

// The session lets go of an unplugged device on the main thread while the worker is inside
// a write to it: the write keeps its own share, so the device is released only after it.
TEST_F(HidTransportTest, DeviceLetGoDuringAWriteLivesUntilTheWriteEnds) {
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
    slot->hold(std::move(slow));
    device.reset();
    link.SendFrame(request(1, Mcs::MCS_CONNECT), true);
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return inWrite; }));
    }
    slot->hold(nullptr);
    EXPECT_FALSE(watch.expired()) << "the write in progress still holds the device";
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    EXPECT_TRUE(waitFor([&] { return watch.expired(); })) << "released after the write";
    EXPECT_TRUE(link.IsOpen());
}
