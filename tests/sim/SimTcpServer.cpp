/*
 * Serves TCP on a 127.x.x.x address only. start checks the address, then binds, listens, reads
 * back the bound port and starts the loop thread. acceptPending runs on that thread and takes
 * every pending client, giving each accepted socket to the poll loop as its own connection.
 */
#include "tests/sim/SimTcpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
constexpr int ListenBacklog = 4;
constexpr std::uint8_t LoopbackFirstOctet = 127;
} // namespace

SimTcpServer::~SimTcpServer() {
    stop();
}

bool SimTcpServer::isLoopbackAddress(const std::string& address) {
    in_addr a{};
    if (::inet_pton(AF_INET, address.c_str(), &a) != 1) return false;
    return (ntohl(a.s_addr) >> 24) == LoopbackFirstOctet;
}

bool SimTcpServer::start(const std::string& address, std::uint16_t port) {
    if (!isLoopbackAddress(address)) {
        setError("refused to bind " + address + ": only 127.x.x.x addresses are served");
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        setError(std::string("socket: ") + std::strerror(errno));
        return false;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    socklen_t len = sizeof sa;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 ||
        ::listen(fd, ListenBacklog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        setError("bind " + address + ":" + std::to_string(port) + ": " + std::strerror(errno));
        ::close(fd);
        return false;
    }
    // Read back through getsockname, so a requested port of 0 reports the port the kernel picked.
    port_ = ntohs(sa.sin_port);
    setListener(fd);
    return startThread();
}

void SimTcpServer::acceptPending() {
    for (;;) {
        const int fd = ::accept4(listenFd(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        // The loop ends when accept4 fails, as it does on the non-blocking listener once nothing
        // is pending.
        if (fd < 0) return;
        ++accepted_;
        // A client over the limit is still counted in accepted_, then closed at once.
        if (int(connections_.size()) >= MaxClients) {
            ::close(fd);
            continue;
        }
        addConnection(fd, true);
    }
}
