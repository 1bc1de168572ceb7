#pragma once
// A listening TCP socket on 127.0.0.1 (any free port) and the one connection it accepts,
// driven with blocking calls whose waits only run out when a test fails.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

class LoopbackPeer {
public:
    static constexpr int WaitMs = 5000;

    LoopbackPeer() {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        ::bind(listen_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        ::listen(listen_, 1);
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&sa), &len);
        port_ = ntohs(sa.sin_port);
    }
    ~LoopbackPeer() {
        closeConnection();
        ::close(listen_);
    }
    std::uint16_t port() const { return port_; }
    bool accept() {
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, WaitMs) != 1) return false;
        conn_ = ::accept(listen_, nullptr, nullptr);
        return conn_ >= 0;
    }
    // Reads until n bytes are in or the wait runs out.
    std::vector<std::uint8_t> read(std::size_t n) {
        std::vector<std::uint8_t> out;
        while (out.size() < n) {
            pollfd p{conn_, POLLIN, 0};
            if (::poll(&p, 1, WaitMs) != 1) break;
            std::uint8_t b[256];
            const ssize_t got = ::recv(conn_, b, std::min(sizeof b, n - out.size()), 0);
            if (got <= 0) break;
            out.insert(out.end(), b, b + got);
        }
        return out;
    }
    // Whatever has arrived, without waiting.
    std::vector<std::uint8_t> readAvailable() {
        std::vector<std::uint8_t> out;
        std::uint8_t b[256];
        ssize_t got;
        while (conn_ >= 0 && (got = ::recv(conn_, b, sizeof b, MSG_DONTWAIT)) > 0)
            out.insert(out.end(), b, b + got);
        return out;
    }
    void write(const std::vector<std::uint8_t>& bytes) {
        ::send(conn_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    void closeConnection() {
        if (conn_ >= 0) ::close(conn_);
        conn_ = -1;
    }
    // Ends the connection with a reset instead of an orderly close.
    void resetConnection() {
        if (conn_ < 0) return;
        const linger abort{1, 0};
        ::setsockopt(conn_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        closeConnection();
    }

private:
    int listen_ = -1;
    int conn_ = -1;
    std::uint16_t port_ = 0;
};
