// The discovery broadcast's address, the reply list's order and the device address, pure
// and through the main window's handlers (replies handed in directly); the requests sent and
// the connections made are seen at loopback receivers. The address text itself is tested
// with the model (tests/unit/device/Ipv4TextTest.cpp).
#include "device/links/NetDiscovery.h"
#include "dialogs/TfmNetwork.h"
#include "session/TrafficLine.h"
#include "tests/SessionTestAccess.h"
#include "tests/unit/app/NetTestSupport.h"

#include <QComboBox>
#include <QLabel>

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

// The window with a receiver where the start-up discovery request is to arrive: the PC's
// address 127.0.0.1 with its last octet 255, at the discovery port.
class NetReplyTest : public NetWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(broadcast_.bound());
        NetWindowTest::SetUp();
    }
    DiscoveryReceiver broadcast_{"127.0.0.255"};
};

TEST_F(NetReplyTest, RepliesMoveTheDeviceAddressToTheLowestFound) {
    const struct {
        const char* name;
        QStringList replies;
        QStringList expected;
        const char* device;
    } cases[] = {
        {"same subnet",
         {"127.0.0.20", "127.0.0.5", "127.0.0.20"},
         {"127.0.0.5", "127.0.0.20"},
         "127.0.0.5"},
        {"last octet weighs most",
         {"127.0.0.2", "127.9.9.1"},
         {"127.9.9.1", "127.0.0.2"},
         "127.9.9.1"},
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
        expectConnectsTo(c.device); // the client socket follows, at the device port
    }
}

TEST_F(NetReplyTest, RepliesWhileLinkedChangeNothing) {
    m().IdUDPServerUDPRead("announce", "127.0.0.20");
    {
        LoopbackPeer peer("127.0.0.20", NetDiscovery::DevicePort);
        m().ActivateClientSocket();
        ASSERT_TRUE(peer.accept());
        ASSERT_TRUE(SessionTestAccess::InstallNetLink(m().session(), 0));
        m().IdUDPServerUDPRead("announce", "127.0.0.5");
        EXPECT_EQ(listed(), QStringList{"127.0.0.20"});
        EXPECT_EQ(NetDiscovery::dotted(m().session().DeviceIp()), "127.0.0.20");
        m().session().CloseLinks();
    }
    LoopbackPeer other("127.0.0.5", NetDiscovery::DevicePort);
    expectConnectsTo("127.0.0.20");
    EXPECT_FALSE(other.connectionWaiting(0)) << "the client socket kept its address";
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
    EXPECT_TRUE(env_->connects.empty()) << "the client socket waits for the scan";
    m().ActivateClientSocket();
    EXPECT_EQ(env_->connects, std::vector<QString>{"192.168.1.101"})
        << "the client socket follows the default address";
    // The test environment refused it: nothing left this machine.
    env_->refusedConnects.clear();
    m().IdUDPServerUDPRead("a", "127.0.0.5");
    m().IdUDPServerUDPRead("b", "127.0.0.9");
    m().rzcIpAddress->setCurrentIndex(1);
    m().rzcIpAddressChange();
    EXPECT_EQ(NetDiscovery::dotted(m().session().DeviceIp()), "127.0.0.9");
    expectConnectsTo("127.0.0.9");
    m().SetDeviceIp(NetDiscovery::valueOf("127.0.0.50"));
    expectConnectsTo("127.0.0.50");
}

// The discovery request goes to the PC's address with its last octet 255: found at creation,
// and found again from the environment at each scan.
TEST_F(NetReplyTest, LocalAddressComesFromTheEnvironment) {
    EXPECT_EQ(broadcast_.received(), std::vector<QByteArray>{NetDiscovery::requestDatagram()})
        << "sent at creation";
    DiscoveryReceiver other("127.0.3.255");
    ASSERT_TRUE(other.bound());
    env_->local = "127.0.3.7";
    m().rzbIpScanClick();
    EXPECT_EQ(other.received(), std::vector<QByteArray>{NetDiscovery::requestDatagram()});
    EXPECT_TRUE(broadcast_.received(50).empty()) << "not to the old address";
}

TEST_F(NetReplyTest, IpScanEmptiesTheListAndAsksAgain) {
    ASSERT_EQ(broadcast_.received().size(), 1u) << "sent at creation";
    m().IdUDPServerUDPRead("a", "127.0.0.7");
    m().rzbIpScanClick();
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(broadcast_.received(), std::vector<QByteArray>{NetDiscovery::requestDatagram()})
        << "asked again";
    m().IdUDPServerUDPRead("a", "127.0.0.9");
    EXPECT_EQ(listed(), QStringList{"127.0.0.9"})
        << "the first reply after a scan is taken as it is";
}

// The scan dialog shows the connection's progress as the session tells it.
TEST_F(NetReplyTest, ConnectEventsShowInTheScanLabel) {
    LoopbackPeer peer("127.0.0.5", NetDiscovery::DevicePort);
    ASSERT_TRUE(peer.listening());
    m().SetDeviceIp(NetDiscovery::valueOf("127.0.0.5"));
    m().ActivateClientSocket();
    EXPECT_EQ(fmNetwork->lblScan->text(), "Network Connecting");
    ASSERT_TRUE(peer.accept());
    EXPECT_TRUE(
        QTest::qWaitFor([] { return fmNetwork->lblScan->text() == "Connecting IP:127.0.0.5"; },
                        LoopbackPeer::WaitMs));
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
