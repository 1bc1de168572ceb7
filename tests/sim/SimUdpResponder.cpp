/*
 * Answers discovery datagrams on loopback. A non-blocking UDP socket on the listen address
 * receives requests. One socket per reply address, each bound to the same port, sends the announce
 * text back to every loopback sender. start checks all addresses before binding anything and
 * closes partial binds when one fails. acceptPending runs on the loop thread and reads datagrams
 * until none is left.
 */
#include "tests/sim/SimUdpResponder.h"

#include "tests/sim/SimTcpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
constexpr std::size_t DatagramMax = 1500; // bytes read per datagram
constexpr std::uint32_t LoopbackNet = 127;

// Returns a bound non-blocking UDP descriptor, or -1 with error set; when bind fails the
// descriptor is closed first.
int bindUdp(const std::string& address, std::uint16_t port, std::string& error) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        error = "bind " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}
} // namespace

SimUdpResponder::~SimUdpResponder() {
    // The loop is stopped before the reply sockets it writes to are closed.
    stop();
    closeReplySockets();
}

std::string SimUdpResponder::broadcastFor(const std::string& address) {
    in_addr a{};
    if (::inet_pton(AF_INET, address.c_str(), &a) != 1) return {};
    a.s_addr = htonl((ntohl(a.s_addr) & 0xFFFFFF00u) | 0xFFu);
    char text[INET_ADDRSTRLEN] = {};
    return ::inet_ntop(AF_INET, &a, text, sizeof text) ? text : std::string();
}

void SimUdpResponder::closeReplySockets() {
    for (int fd : replyFds_)
        ::close(fd);
    replyFds_.clear();
}

bool SimUdpResponder::start(const std::vector<std::string>& replyAddresses,
                            const std::string& listenAddress, std::uint16_t port) {
    // The old reply sockets are closed only after stop, keeping the rule that they close only
    // while the loop is stopped.
    stop();
    closeReplySockets();
    for (const std::string& a : replyAddresses)
        if (!SimTcpServer::isLoopbackAddress(a)) {
            setError("refused to answer from " + a + ": only 127.x.x.x addresses are served");
            return false;
        }
    // An empty reply list is refused with the listen-address message, and a listen address that
    // broadcastFor left empty fails the loopback test here.
    if (replyAddresses.empty() || !SimTcpServer::isLoopbackAddress(listenAddress)) {
        setError("refused to listen on " + listenAddress + ": only 127.x.x.x addresses are served");
        return false;
    }
    std::string error;
    const int listener = bindUdp(listenAddress, port, error);
    if (listener < 0) {
        setError(error);
        return false;
    }
    for (const std::string& a : replyAddresses) {
        const int fd = bindUdp(a, port, error);
        if (fd < 0) {
            setError(error);
            ::close(listener);
            // Reply sockets bound so far are closed too, so a failed start leaves none open.
            closeReplySockets();
            return false;
        }
        replyFds_.push_back(fd);
    }
    setListener(listener);
    return startThread();
}

void SimUdpResponder::acceptPending() {
    const std::size_t requestLength = std::strlen(RequestText);
    for (;;) {
        std::uint8_t buffer[DatagramMax];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(listenFd(), buffer, sizeof buffer, 0,
                                     reinterpret_cast<sockaddr*>(&from), &len);
        // On the non-blocking socket, recvfrom fails once no datagram is waiting, which ends the
        // loop.
        if (n < 0) return;
        const bool loopbackSender = (ntohl(from.sin_addr.s_addr) >> 24) == LoopbackNet;
        const bool request =
            std::size_t(n) >= requestLength && std::memcmp(buffer, RequestText, requestLength) == 0;
        if (!loopbackSender || !request) {
            ++ignored_;
            continue;
        }
        // Counted before the answers leave, so whoever sees an answer sees it counted.
        ++answered_;
        // Each reply socket answers from its own address to the sender's address and port.
        for (int fd : replyFds_)
            ::sendto(fd, AnnounceText, std::strlen(AnnounceText), 0,
                     reinterpret_cast<const sockaddr*>(&from), len);
    }
}
