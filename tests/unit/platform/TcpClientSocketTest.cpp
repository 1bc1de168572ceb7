// The TCP client over real loopback sockets (run inside the private network namespace).
#include "platform/TcpClientSocket.h"
#include "tests/unit/platform/LoopbackPeer.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int WaitMs = LoopbackPeer::WaitMs;

// A loopback port nobody listens on.
std::uint16_t unusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    ::close(fd);
    return ntohs(sa.sin_port);
}

struct ClientSocketTest : ::testing::Test {
    LoopbackPeer peer;
    TcpClientSocket socket;
    void SetUp() override {
        socket.setAddress("127.0.0.1");
        socket.setPort(peer.port());
    }
};

} // namespace

TEST_F(ClientSocketTest, ConnectsAndWritesWhatWasHandedOverWhileConnecting) {
    QSignalSpy connecting(&socket, &TcpClientSocket::connecting);
    QSignalSpy connected(&socket, &TcpClientSocket::connected);
    socket.open();
    EXPECT_EQ(connecting.count(), 1);
    ASSERT_EQ(socket.state(), TcpClientSocket::State::Connecting);
    const std::vector<std::uint8_t> first{1, 2, 3}, newest{4, 5, 6, 7};
    EXPECT_EQ(socket.sendBuf(first.data(), 3), 0) << "kept until the connection is up";
    EXPECT_EQ(socket.sendBuf(newest.data(), 4), 0);
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(connected.wait(WaitMs));
    EXPECT_EQ(socket.state(), TcpClientSocket::State::Connected);
    EXPECT_EQ(socket.remoteAddress(), "127.0.0.1");
    EXPECT_EQ(peer.read(4), newest) << "only the newest early write is kept";
    socket.open(); // already active: nothing happens
    EXPECT_EQ(connecting.count(), 1);
}

// Without a reader (no link holds the connection) the main thread reads past whatever comes,
// drops it and sees the peer close: the socket ends inactive, and a write after goes nowhere.
TEST_F(ClientSocketTest, WithoutAReaderInputIsDroppedAndThePeerCloseEndsTheSocket) {
    socket.open();
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket.state() == TcpClientSocket::State::Connected; },
                                WaitMs));
    QSignalSpy disconnected(&socket, &TcpClientSocket::disconnected);
    QSignalSpy error(&socket, &TcpClientSocket::errorOccurred);
    peer.write(std::vector<std::uint8_t>(1500, 0xAB)); // more than one read drops
    peer.closeConnection();
    ASSERT_TRUE(disconnected.wait(WaitMs)) << "the end comes after the dropped bytes";
    EXPECT_EQ(disconnected.count(), 1);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(socket.isActive());
    const std::uint8_t frame[3] = {1, 2, 3};
    EXPECT_EQ(socket.sendBuf(frame, 3), -1)
        << "a write after the close goes nowhere and raises no SIGPIPE";
}

// A write into a connection the peer reset says so (it is not a full buffer); a write on an
// inactive socket only goes nowhere. A reader holds the reads, as an open link does, so that
// the main thread does not meet the reset first.
TEST_F(ClientSocketTest, WriteIntoAResetConnectionReportsItBroken) {
    socket.open();
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket.state() == TcpClientSocket::State::Connected; },
                                WaitMs));
    socket.takeReads([] {});
    peer.resetConnection();
    const std::uint8_t frame[9] = {0x10, 0x02, 0, 1, 1, 0x12, 0x10, 0x03, 0x13};
    int result = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (result = socket.sendBuf(frame, 9)) == TcpClientSocket::Broken; }, WaitMs))
        << "last result " << result;
    socket.close();
    EXPECT_EQ(socket.sendBuf(frame, 9), -1);
}

TEST_F(ClientSocketTest, RefusedConnectionEndsInactiveWithAnError) {
    socket.setPort(unusedPort());
    QSignalSpy error(&socket, &TcpClientSocket::errorOccurred);
    socket.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !socket.isActive(); }, WaitMs));
    ASSERT_EQ(error.count(), 1);
    EXPECT_NE(error.first().first().toInt(), 0);
}

TEST_F(ClientSocketTest, WritesFromAnotherThreadWhileTheMainThreadCloses) {
    socket.open();
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket.state() == TcpClientSocket::State::Connected; },
                                WaitMs));
    std::atomic<bool> stop{false};
    std::atomic<int> writes{0};
    std::thread writer([&] {
        const std::uint8_t frame[9] = {0x10, 0x02, 0, 1, 1, 0x12, 0x10, 0x03, 0x13};
        while (!stop) {
            socket.sendBuf(frame, 9);
            ++writes;
        }
    });
    // The close lands while the writer is busy.
    EXPECT_TRUE(QTest::qWaitFor([&] { return writes >= 10; }, WaitMs));
    socket.close();
    stop = true;
    writer.join();
    EXPECT_FALSE(socket.isActive());
}
