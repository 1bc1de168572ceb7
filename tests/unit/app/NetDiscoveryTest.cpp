// The discovery broadcast's address, the reply list's order and the device address, pure
// and through the main window's handlers (replies handed in directly, nothing sent). The
// address text itself is tested with the model (tests/unit/device/Ipv4TextTest.cpp).
#include "device/links/NetDiscovery.h"
#include "device/links/LNetProc.h"
#include "session/TrafficLine.h"
#include "tests/SessionTestAccess.h"
#include "tests/unit/app/NetTestSupport.h"

#include <QComboBox>

TEST(NetDiscoveryTest, BroadcastIsTheLocalAddressWithLastOctet255) {
    const struct {
        const char* local;
        const char* broadcast;
    } cases[] = {{"10.0.0.7", "10.0.0.255"},
                 {"192.168.1.20", "192.168.1.255"},
                 {"127.0.0.1", "127.0.0.255"},
                 {"1.2.3.255", "1.2.3.255"},
                 {"", ""},
                 {"300.1.1.1", ""},
                 {"10.0.0", ""},
                 {"10.0.0.7x", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.local);
        EXPECT_EQ(NetDiscovery::broadcastFor(c.local), c.broadcast);
    }
}

TEST(NetDiscoveryTest, RequestIsTheTextAndOneNul) {
    const QByteArray d = NetDiscovery::requestDatagram();
    ASSERT_EQ(d.size(), 29);
    EXPECT_EQ(d.left(28), QByteArray("Discovery: Who is out there?"));
    EXPECT_EQ(d[28], '\0');
}

// The list stays ascending by value (the last octet weighs most) and free of duplicates.
TEST(NetDiscoveryTest, RepliesKeepTheListAscendingWithoutDuplicates) {
    const struct {
        const char* name;
        QStringList replies;
        QStringList expected;
    } cases[] = {
        {"same subnet",
         {"192.168.1.20", "192.168.1.5", "192.168.1.20"},
         {"192.168.1.5", "192.168.1.20"}},
        {"last octet weighs most", {"10.0.0.2", "192.168.1.1"}, {"192.168.1.1", "10.0.0.2"}},
        {"appended at the end",
         {"192.168.1.5", "192.168.1.9", "192.168.1.7"},
         {"192.168.1.5", "192.168.1.7", "192.168.1.9"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList list;
        for (const QString& r : c.replies) {
            const int at = NetDiscovery::insertPosition(list, r);
            if (at >= 0) list.insert(at, r);
        }
        EXPECT_EQ(list, c.expected);
    }
}

using NetReplyTest = NetWindowTest;

TEST_F(NetReplyTest, RepliesMoveTheDeviceAddressToTheLowestFound) {
    const struct {
        const char* name;
        QStringList replies;
        QStringList expected;
        const char* device;
    } cases[] = {
        {"same subnet",
         {"192.168.1.20", "192.168.1.5", "192.168.1.20"},
         {"192.168.1.5", "192.168.1.20"},
         "192.168.1.5"},
        {"last octet weighs most",
         {"10.0.0.2", "192.168.1.1"},
         {"192.168.1.1", "10.0.0.2"},
         "192.168.1.1"},
        {"one reply", {"127.0.0.2"}, {"127.0.0.2"}, "127.0.0.2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m().rzcIpAddress->clear();
        for (const QString& r : c.replies)
            m().IdUDPServerUDPRead("announce", r);
        EXPECT_EQ(listed(), c.expected);
        EXPECT_EQ(m().rzcIpAddress->currentIndex(), 0);
        EXPECT_EQ(NetDiscovery::dotted(m().session().DeviceIp()), c.device);
        EXPECT_EQ(m().session().ClientSocketAddress(), c.device) << "the client socket follows";
        EXPECT_EQ(SessionTestAccess::ClientSocket(m().session())->port(), NetDiscovery::DevicePort);
    }
}

TEST_F(NetReplyTest, RepliesWhileLinkedChangeNothing) {
    m().IdUDPServerUDPRead("announce", "192.168.1.20");
    SessionTestAccess::NetLink(m().session()) =
        std::make_unique<LNetProc>(SessionTestAccess::linkOwner(m().session()));
    m().IdUDPServerUDPRead("announce", "192.168.1.5");
    EXPECT_EQ(listed(), QStringList{"192.168.1.20"});
    EXPECT_EQ(NetDiscovery::dotted(m().session().DeviceIp()), "192.168.1.20");
    EXPECT_EQ(m().session().ClientSocketAddress(), "192.168.1.20");
    SessionTestAccess::NetLink(m().session()).reset();
}

TEST_F(NetReplyTest, RepliesFromThePcsOwnAddressesAreIgnored) {
    env_->own = {"127.0.0.1", "10.0.0.7"};
    const std::uint32_t before = m().session().DeviceIp();
    m().IdUDPServerUDPRead("Discovery: Who is out there?", "10.0.0.7");
    m().IdUDPServerUDPRead("Discovery: Who is out there?", "127.0.0.1");
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(m().session().DeviceIp(), before);
    EXPECT_TRUE(lines_.empty()) << "no traffic line for the PC's own datagrams";
}

TEST_F(NetReplyTest, StartsWithTheDefaultAddressAndPickingAnItemSetsIt) {
    EXPECT_EQ(NetDiscovery::dotted(m().session().DeviceIp()), "192.168.1.101");
    EXPECT_EQ(m().session().ClientSocketAddress(), "192.168.1.101");
    EXPECT_FALSE(SessionTestAccess::ClientSocket(m().session())->isActive())
        << "the client socket waits for the scan";
    m().IdUDPServerUDPRead("a", "192.168.1.5");
    m().IdUDPServerUDPRead("b", "192.168.1.9");
    m().rzcIpAddress->setCurrentIndex(1);
    m().rzcIpAddressChange();
    EXPECT_EQ(NetDiscovery::dotted(m().session().DeviceIp()), "192.168.1.9");
    EXPECT_EQ(m().session().ClientSocketAddress(), "192.168.1.9");
    m().SetDeviceIp(NetDiscovery::valueOf("192.168.0.50"));
    EXPECT_EQ(m().session().ClientSocketAddress(), "192.168.0.50");
}

TEST_F(NetReplyTest, LocalAddressComesFromTheEnvironment) {
    EXPECT_EQ(m().session().LocalIp(), "127.0.0.1") << "found at creation";
    EXPECT_EQ(m().session().Broadcast(), "127.0.0.255");
    env_->local = "10.0.0.7";
    m().session().GetLocalAddress();
    EXPECT_EQ(m().session().LocalIp(), "10.0.0.7");
    EXPECT_EQ(m().session().Broadcast(), "10.0.0.255");
}

TEST_F(NetReplyTest, IpScanEmptiesTheListAndAsksAgain) {
    m().IdUDPServerUDPRead("a", "127.0.0.7");
    m().rzbIpScanClick();
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(m().session().Broadcast(), "127.0.0.255");
    m().IdUDPServerUDPRead("a", "127.0.0.9");
    EXPECT_EQ(listed(), QStringList{"127.0.0.9"})
        << "the first reply after a scan is taken as it is";
}

// "UDP R " lines are always added; the TCP lines only while the monitor is visible.
TEST_F(NetReplyTest, UdpLinesAreAddedEvenWhileTheMonitorIsHidden) {
    const QByteArray reply("ZX417\r\n00-04-A3-41-70-01\r\n");
    m().IdUDPServerUDPRead(reply, "127.0.0.2");
    ASSERT_EQ(lines_.size(), 1u);
    // Byte 4 is '7' (0x37): 63 bytes would be listed, the datagram has 26.
    EXPECT_EQ(lines_[0], TrafficLine::format(
                             "UDP R ", reinterpret_cast<const std::uint8_t*>(reply.data()), 26));
    lines_.clear();
    m().session().AddTrafficLine("NET R 10 ");
    EXPECT_TRUE(lines_.empty());
    m().session().SetTrafficMonitorVisible(true);
    m().session().AddTrafficLine("NET R 10 ");
    EXPECT_EQ(lines_.size(), 1u);
}
