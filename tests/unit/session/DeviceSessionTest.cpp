// The device session without a window: its settings, the links it opens and what a link's
// notices do.
#include "session/DeviceSession.h"
#include "device/McsCodes.h"
#include "device/links/LinkCodes.h"
#include "tests/SessionTestAccess.h"
#include "tests/TestFrames.h"

#include <QSignalSpy>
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
        EXPECT_EQ(s.GetDeviceId(), c.expected);
        EXPECT_EQ(changed.count(), c.expected == c.id ? 1 : 0);
    }
}

// A reply must carry the session's unit id: with another, it is only reported.
TEST_F(DeviceSessionTest, RepliesOfAnotherUnitOnlyReportThemselves) {
    QSignalSpy wrong(&s.exchange(), &DeviceExchange::wrongUnitReply);
    s.SetDeviceId(5);
    SessionTestAccess::Connecting(s) = true;
    s.OnLinkFrame(reply(1, Mcs::REPLY_CONNECT), 0);
    EXPECT_EQ(wrong.count(), 1);
    EXPECT_FALSE(s.IsOnline());
    s.OnLinkFrame(reply(5, Mcs::REPLY_CONNECT), 0);
    EXPECT_TRUE(s.IsOnline());
}

TEST_F(DeviceSessionTest, StaleNoticeIsIgnored) {
    QSignalSpy broken(&s, &DeviceSession::linkBroken);
    SessionTestAccess::Online(s) = true;
    s.OnLinkNotify(LinkNotify::LINK_NO_REPLY, 0, 12345); // no link of that generation is open
    EXPECT_TRUE(s.IsOnline());
    EXPECT_EQ(broken.count(), 0);
}

TEST_F(DeviceSessionTest, WithoutALinkNothingIsSentAndAFailedOpenLeavesNoAttempt) {
    s.SendCommand(LCmd(1, Mcs::MCS_POLL), Send::AlwaysQueue, Send::WireFrame);
    s.SetLinkTimeout(10); // no link: changes nothing, and does not fail
    EXPECT_FALSE(s.OpenComLink(QString())) << "no port to open";
    EXPECT_FALSE(s.HasOpenLink());
    EXPECT_EQ(s.OpenLinkKind(), DeviceSession::LinkKind::None);
    EXPECT_FALSE(s.exchange().connecting());
}

// Closing the links ends a chain that was running on them.
TEST_F(DeviceSessionTest, ClosingTheLinksClearsTheChains) {
    QSignalSpy cleared(&s.exchange(), &DeviceExchange::chainsCleared);
    SessionTestAccess::Online(s) = true;
    s.exchange().RecallPreset(4);
    EXPECT_TRUE(s.exchange().chainRunning());
    s.CloseLinkProcessors();
    EXPECT_FALSE(s.exchange().chainRunning());
    EXPECT_EQ(cleared.count(), 1);
}
