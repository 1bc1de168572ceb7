#pragma once
// A listening TCP socket on a loopback address (127.0.0.1 and any free port unless told) and
// the one connection it accepted last, driven with blocking calls whose waits only run out
// when a test fails. A test process has a network namespace of its own (tests/isolated-run),
// so a fixed port, such as the processor's, is free.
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

    explicit LoopbackPeer(const char* address = "127.0.0.1", std::uint16_t port = 0) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &sa.sin_addr);
        socklen_t len = sizeof sa;
        listening_ = ::bind(listen_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
                     ::listen(listen_, 4) == 0;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&sa), &len);
        port_ = ntohs(sa.sin_port);
    }
    ~LoopbackPeer() {
        closeConnection();
        ::close(listen_);
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    bool listening() const { return listening_; }
    std::uint16_t port() const { return port_; }
    // A connection is waiting to be accepted, within waitMs.
    bool connectionWaiting(int waitMs) {
        pollfd p{listen_, POLLIN, 0};
        return ::poll(&p, 1, waitMs) == 1;
    }
    // Takes the next connection in place of the one held.
    bool accept() {
        if (!connectionWaiting(WaitMs)) return false;
        closeConnection();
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
    // Whatever has arrived, without waiting; notes when the other side has closed.
    std::vector<std::uint8_t> readAvailable() {
        std::vector<std::uint8_t> out;
        std::uint8_t b[256];
        ssize_t got = -1;
        while (conn_ >= 0 && (got = ::recv(conn_, b, sizeof b, MSG_DONTWAIT)) > 0)
            out.insert(out.end(), b, b + got);
        if (conn_ >= 0 && got == 0) closedByOtherSide_ = true;
        return out;
    }
    void write(const std::vector<std::uint8_t>& bytes) {
        ::send(conn_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    // The other side closed the connection (seen by the last readAvailable).
    bool closedByOtherSide() const { return closedByOtherSide_; }
    void closeConnection() {
        if (conn_ >= 0) ::close(conn_);
        conn_ = -1;
        closedByOtherSide_ = false;
    }
    // Ends this side's writing: the other side reads what was written, then the end. The
    // peer still reads what the other side writes until it closes.
    void endWriting() {
        if (conn_ >= 0) ::shutdown(conn_, SHUT_WR);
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
    bool listening_ = false;
    bool closedByOtherSide_ = false;
};
