// The device session without a window: its settings, the links it opens and what a link's
// notices do.
#include "session/DeviceSession.h"
#include "device/ChangeNames.h"
#include "device/McsCodes.h"
#include "device/McsCommands.h"
#include "device/links/LinkCodes.h"
#include "platform/Environment.h"
#include "tests/RecordingEnvironment.h"
#include "tests/SessionTestAccess.h"
#include "tests/TestFrames.h"
#include "tests/sim/SimHidBackend.h"
#include "tests/unit/session/UsbHandshake.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>

namespace {
class DeviceSessionTest : public ::testing::Test {
protected:
    DeviceSession s;
};
} // namespace

TEST_F(DeviceSessionTest, SetDeviceIdKeepsItsRange) {
    QSignalSpy changed(&s, &DeviceSession::deviceIdChanged);
    const struct {
        int id;
        int expected;
    } cases[] = {{0, 1}, {255, 1}, {-3, 1}, {254, 254}, {7, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        s.SetDeviceId(1);
        changed.clear();
        s.SetDeviceId(c.id);
        EXPECT_EQ(s.commands().GetDeviceId(), c.expected);
        EXPECT_EQ(changed.count(), c.expected == c.id ? 1 : 0);
    }
}

// A reply must carry the session's unit id: with another, it is only reported.
TEST_F(DeviceSessionTest, RepliesOfAnotherUnitOnlyReportThemselves) {
    QSignalSpy wrong(&s.exchange(), &DeviceExchange::wrongUnitReply);
    s.SetDeviceId(5);
    SessionTestAccess::AwaitConnectReply(s);
    SessionTestAccess::linkOwner(s).OnLinkFrame(reply(1, Mcs::REPLY_CONNECT), 0);
    EXPECT_EQ(wrong.count(), 1);
    EXPECT_FALSE(s.IsOnline());
    SessionTestAccess::linkOwner(s).OnLinkFrame(reply(5, Mcs::REPLY_CONNECT), 0);
    EXPECT_TRUE(s.IsOnline());
}

TEST_F(DeviceSessionTest, StaleNoticeIsIgnored) {
    QSignalSpy broken(&s, &DeviceSession::linkBroken);
    SessionTestAccess::GoOnlineWithoutHandshake(s);
    SessionTestAccess::linkOwner(s).OnLinkNotify(LinkNotify::LINK_NO_REPLY, 0,
                                                 12345); // no link of that generation is open
    EXPECT_TRUE(s.IsOnline());
    EXPECT_EQ(broken.count(), 0);
}

TEST_F(DeviceSessionTest, WithoutALinkNothingIsSentAndAFailedOpenLeavesNoAttempt) {
    s.commands().SendCommand(LCmd(1, Mcs::MCS_POLL), Send::AlwaysQueue, Send::WireFrame);
    SessionTestAccess::exchangeSink(s).SetLinkTimeout(
        10); // no link: changes nothing, and does not fail
    EXPECT_FALSE(s.OpenComLink(QString())) << "no port to open";
    EXPECT_FALSE(s.HasOpenLink());
    EXPECT_EQ(s.OpenLinkKind(), DeviceSession::LinkKind::None);
    EXPECT_FALSE(s.exchange().connecting());
}

// Closing the links ends a chain that was running on them.
TEST_F(DeviceSessionTest, ClosingTheLinksClearsTheChains) {
    QSignalSpy cleared(&s.exchange(), &DeviceExchange::chainsCleared);
    SessionTestAccess::GoOnlineWithoutHandshake(s);
    const std::uint8_t name[14] = {'A'};
    s.exchange().StorePreset(4, name);
    EXPECT_FALSE(s.exchange().UnfinishedOperations().empty())
        << "the store frame waits for the name's acknowledgement";
    s.CloseLinks();
    EXPECT_TRUE(s.exchange().UnfinishedOperations().empty());
    EXPECT_EQ(cleared.count(), 1);
}

// ---- the session's own link-end rules, over a USB link to a simulated HID device ---------

namespace {

// A bare session holding a simulated HID device with no processor behind it: the test
// answers the link's frames itself as input reports.
class SessionLinkEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto owned = std::make_unique<RecordingEnvironment>();
        env = owned.get();
        Environment::set(std::move(owned));
        device = env->hidDevices.plug(usb::ProcessorVendor, usb::ProcessorProduct);
        session = std::make_unique<DeviceSession>();
        session->AttachHidController();
        ASSERT_TRUE(session->HasHidDevice());
    }
    void TearDown() override {
        session.reset();
        Environment::set(nullptr);
    }

    void answer(const BSTM& frame) { usb::answer(*env, device, frame); }
    // Opens the link and answers the handshake as a processor whose panel is locked: online,
    // identified, and then quiet (the password prompt would come next).
    void goOnline() { usb::openAndHandshake(*session, *env, device); }

    RecordingEnvironment* env = nullptr;
    std::shared_ptr<SimHidDevice> device;
    std::unique_ptr<DeviceSession> session;
};

} // namespace

// A link ends once: its first end (here the device's read error) is signalled with its
// generation; every later end of the same link, by whatever path, signals nothing.
TEST_F(SessionLinkEndTest, ALinkEndsOnceWhicheverPathEndsIt) {
    goOnline();
    QSignalSpy broken(session.get(), &DeviceSession::linkBroken);
    const std::uint64_t generation = session->OpenLinkGeneration();
    ASSERT_NE(generation, 0u);
    env->hidDevices.failRead(device, EIO);
    ASSERT_EQ(broken.count(), 1);
    EXPECT_EQ(broken[0][0].value<std::uint64_t>(), generation);
    env->hidDevices.failRead(device, EIO);
    SessionTestAccess::linkOwner(*session).OnLinkNotify(LinkNotify::LINK_PORT_ERROR, 0, generation);
    SessionTestAccess::linkOwner(*session).OnLinkNotify(LinkNotify::LINK_NO_REPLY, 0, generation);
    EXPECT_EQ(broken.count(), 1);
}

// A notice of the open link ends it; one of a link closed before is ignored, also after a
// new link opened.
TEST_F(SessionLinkEndTest, NoticesEndOnlyTheLinkTheyCameFrom) {
    goOnline();
    const std::uint64_t old = session->OpenLinkGeneration();
    session->CloseLinks();
    goOnline();
    QSignalSpy broken(session.get(), &DeviceSession::linkBroken);
    SessionTestAccess::linkOwner(*session).OnLinkNotify(LinkNotify::LINK_PORT_ERROR, 0, old);
    SessionTestAccess::linkOwner(*session).OnLinkNotify(LinkNotify::LINK_NO_REPLY, 0, old);
    EXPECT_EQ(broken.count(), 0);
    EXPECT_TRUE(session->HasOpenLink());
    SessionTestAccess::linkOwner(*session).OnLinkNotify(LinkNotify::LINK_NO_REPLY, 0,
                                                        session->OpenLinkGeneration());
    EXPECT_EQ(broken.count(), 1);
}

// While the editor's own MCS_DISCONNECT is on its way, a closed connection or a failed
// device is the end the editor asked for: nothing is reported.
TEST_F(SessionLinkEndTest, TheEditorsOwnDisconnectOnItsWayIsNoBrokenLink) {
    goOnline();
    QSignalSpy broken(session.get(), &DeviceSession::linkBroken);
    session->commands().SendCommand(CM_MCS_CMD(1, Mcs::MCS_DISCONNECT), Send::AlwaysQueue,
                                    Send::WireFrame);
    env->hidDevices.failRead(device, EIO);
    SessionTestAccess::linkOwner(*session).OnLinkNotify(LinkNotify::LINK_PORT_ERROR, 0,
                                                        session->OpenLinkGeneration());
    EXPECT_EQ(broken.count(), 0);
}

// An unplug names the link it ends; the link's own port-error notice that follows (its
// worker's write failed at the same moment) ends the same link, once.
TEST_F(SessionLinkEndTest, UnplugAndAFailedWriteEndTheSameLinkOnce) {
    goOnline();
    QSignalSpy lost(session.get(), &DeviceSession::usbLinkLost);
    QSignalSpy broken(session.get(), &DeviceSession::linkBroken);
    const std::uint64_t generation = session->OpenLinkGeneration();
    env->hidDevices.unplug(device);
    ASSERT_EQ(lost.count(), 1);
    EXPECT_EQ(lost[0][0].value<std::uint64_t>(), generation);
    SessionTestAccess::linkOwner(*session).OnLinkNotify(LinkNotify::LINK_PORT_ERROR, 0, generation);
    SessionTestAccess::linkOwner(*session).OnLinkNotify(LinkNotify::LINK_PORT_ERROR, 0, generation);
    EXPECT_EQ(broken.count(), 1);
}

// The drain at Offline and Exit: every queued change, then MCS_DISCONNECT, goes out while the
// processor answers; the drain ends once the disconnect is written, with nothing left to tell.
TEST_F(SessionLinkEndTest, TheDrainSendsEveryQueuedChangeThenTheDisconnect) {
    goOnline();
    const std::size_t before = device->writtenReports().size();
    session->commands().SendCommand(CM_MCS_GAIN(1, 2, 100), Send::ReplaceWaiting, Send::WireFrame);
    session->commands().SendCommand(CM_MCS_GAIN(1, 3, 120), Send::ReplaceWaiting, Send::WireFrame);
    QSignalSpy finished(session.get(), &DeviceSession::drainFinished);
    QSignalSpy progress(session.get(), &DeviceSession::drainProgress);
    session->StartDrain();
    // The processor answers every frame but the disconnect.
    auto codeOf = [](const std::vector<std::uint8_t>& report) {
        return report[1 + Mcs::CodeOffset];
    };
    std::size_t answered = before - 1;
    while (finished.count() == 0) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return device->writtenReports().size() > answered + 1 || finished.count() > 0; },
            5000));
        const auto reports = device->writtenReports();
        if (reports.size() > answered + 1 && codeOf(reports[answered + 1]) != Mcs::MCS_DISCONNECT) {
            ++answered;
            answer(ack());
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 5000));
        }
    }
    std::vector<std::uint8_t> codes;
    for (const auto& report : device->writtenReports())
        codes.push_back(codeOf(report));
    EXPECT_EQ(std::vector<std::uint8_t>(codes.end() - 3, codes.end()),
              (std::vector<std::uint8_t>{Mcs::GAIN, Mcs::GAIN, Mcs::MCS_DISCONNECT}));
    EXPECT_FALSE(session->DrainEndedByFault());
    // The progress counts the two gains and the disconnect, each once it left, never back.
    ASSERT_FALSE(progress.isEmpty());
    int done = -1;
    for (const QList<QVariant>& step : progress) {
        EXPECT_EQ(step.at(1).toInt(), 3) << "two gains and the disconnect";
        EXPECT_GT(step.at(0).toInt(), done);
        done = step.at(0).toInt();
    }
    EXPECT_EQ(done, 3) << "the drain ended with everything out";
    const UnsettledChanges held = session->Unsettled(session->DrainEndedByFault());
    EXPECT_TRUE(std::none_of(held.frames.begin(), held.frames.end(), [](const auto& f) {
        return ChangeNames::of(f.bytes).has_value();
    })) << "every change was answered";
}

// A link that ends while it drains ends the drain: no broken-link report of its own, and the
// changes it still held are the drain's to tell.
TEST_F(SessionLinkEndTest, ALinkEndDuringTheDrainEndsTheDrain) {
    goOnline();
    session->commands().SendCommand(CM_MCS_GAIN(1, 2, 100), Send::ReplaceWaiting, Send::WireFrame);
    QSignalSpy finished(session.get(), &DeviceSession::drainFinished);
    QSignalSpy broken(session.get(), &DeviceSession::linkBroken);
    session->StartDrain();
    SessionTestAccess::linkOwner(*session).OnLinkNotify(LinkNotify::LINK_PORT_ERROR, 0,
                                                        session->OpenLinkGeneration());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(broken.count(), 0);
    EXPECT_TRUE(session->DrainEndedByFault());
    const UnsettledChanges held = session->Unsettled(true);
    EXPECT_TRUE(std::any_of(held.frames.begin(), held.frames.end(), [](const auto& f) {
        const auto name = ChangeNames::of(f.bytes);
        return name && QString::fromLatin1(name->key) == "SID_CHANGE_GAIN";
    }));
}

// The link closed under a running drain (the disconnect timer a finished unit download starts
// can close it while Offline's drain waits) ends the drain as a fault: nothing waits for a
// link that is gone.
TEST_F(SessionLinkEndTest, ALinkClosedUnderTheDrainEndsTheDrain) {
    goOnline();
    session->commands().SendCommand(CM_MCS_GAIN(1, 2, 100), Send::ReplaceWaiting, Send::WireFrame);
    QSignalSpy finished(session.get(), &DeviceSession::drainFinished);
    session->StartDrain();
    ASSERT_EQ(finished.count(), 0) << "the gain waits for its acknowledgement";
    session->CloseLinks();
    EXPECT_TRUE(finished.wait(5000));
    EXPECT_TRUE(session->DrainEndedByFault());
    EXPECT_FALSE(session->IsDraining());
}
