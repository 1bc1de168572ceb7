// The simulator's discovery answer over real loopback UDP (run inside the private network
// namespace, where the editor's broadcast goes to 127.0.0.255).
#include "tests/sim/SimUdpResponder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>

namespace {

// Bound on every wait for an answer; it only runs out when a test fails.
constexpr int AnswerWaitMs = 2000;

// A UDP socket on 127.0.0.1 sending as the editor does.
class Asker {
public:
    Asker() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    }
    ~Asker() { ::close(fd_); }
    void send(const std::string& to, const void* bytes, std::size_t n) {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        // Every datagram goes to the responder's DiscoveryPort at the address given; the result of
        // inet_pton is not checked.
        sa.sin_port = htons(SimUdpResponder::DiscoveryPort);
        ::inet_pton(AF_INET, to.c_str(), &sa.sin_addr);
        ::sendto(fd_, bytes, n, 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    }
    // 29 is the 28 characters of the text plus its terminating NUL, so the zero byte is sent as
    // part of the datagram.
    void sendDiscovery(const std::string& to) { send(to, "Discovery: Who is out there?", 29); }
    // The sender of the next datagram, or nothing when none comes in time.
    std::optional<std::string> answerFrom(int waitMs = AnswerWaitMs) {
        // Only the sender's address is returned; the datagram's body is read into buffer and
        // dropped.
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, waitMs) != 1) return std::nullopt;
        char buffer[256];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        if (::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len) < 0)
            return std::nullopt;
        // Room for any dotted IPv4 address with its NUL.
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        return std::string(text);
    }

private:
    int fd_ = -1;
};

} // namespace

// The first three octets are kept and the last becomes 255; text that is not an IPv4 address gives
// an empty string.
TEST(SimUdpResponderTest, BroadcastAddressIsTheLastOctetSetTo255) {
    EXPECT_EQ(SimUdpResponder::broadcastFor("127.0.0.2"), "127.0.0.255");
    EXPECT_EQ(SimUdpResponder::broadcastFor("127.3.4.5"), "127.3.4.255");
    EXPECT_EQ(SimUdpResponder::broadcastFor("nonsense"), "");
}

TEST(SimUdpResponderTest, AnswersTheBroadcastFromItsOwnAddress) {
    SimProcessor processor;
    SimUdpResponder responder(processor);
    ASSERT_TRUE(responder.start("127.0.0.2")) << responder.errorString();
    Asker asker;
    asker.sendDiscovery("127.0.0.255");
    EXPECT_EQ(asker.answerFrom(), "127.0.0.2");
    EXPECT_EQ(responder.requestsAnswered(), 1);
}

TEST(SimUdpResponderTest, AnswersFromEveryReplyAddressInTurn) {
    SimProcessor processor;
    SimUdpResponder responder(processor);
    ASSERT_TRUE(responder.start({"127.0.0.3", "127.0.0.2"}, "127.0.0.255"))
        << responder.errorString();
    Asker asker;
    asker.sendDiscovery("127.0.0.255");
    EXPECT_EQ(asker.answerFrom(), "127.0.0.3");
    EXPECT_EQ(asker.answerFrom(), "127.0.0.2");
}

// The stray datagram is sent first; one ignored and one answered show each datagram is judged in
// turn.
TEST(SimUdpResponderTest, OtherDatagramsGetNoAnswer) {
    SimProcessor processor;
    SimUdpResponder responder(processor);
    ASSERT_TRUE(responder.start("127.0.0.2")) << responder.errorString();
    Asker asker;
    asker.send("127.0.0.255", "Who?", 4);
    asker.sendDiscovery("127.0.0.255");
    EXPECT_EQ(asker.answerFrom(), "127.0.0.2")
        << "the discovery behind the stray datagram is answered";
    EXPECT_EQ(responder.datagramsIgnored(), 1) << "datagrams are taken in order";
    EXPECT_EQ(responder.requestsAnswered(), 1);
}

// Each case has a non-loopback reply or listen address, or no reply address at all. The trace
// shows only the listen address, so the first and last cases share one label.
TEST(SimUdpResponderTest, RefusesAddressesBeyondLoopback) {
    const struct {
        std::vector<std::string> reply;
        std::string listen;
    } cases[] = {{{"192.168.1.101"}, "127.0.0.255"},
                 {{"127.0.0.2"}, "0.0.0.0"},
                 {{"127.0.0.2"}, "192.168.1.255"},
                 {{}, "127.0.0.255"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listen);
        SimProcessor processor;
        SimUdpResponder responder(processor);
        EXPECT_FALSE(responder.start(c.reply, c.listen));
        EXPECT_FALSE(responder.errorString().empty());
        EXPECT_FALSE(responder.isRunning());
    }
}
