#pragma once
// A processor's TCP side for a session test: a listening socket on a loopback address at
// the processor's port, and the one connection it accepted last, driven with calls whose
// waits only run out when a test fails. The test process has a network namespace of its own
// (tests/isolated-run), so the port is free.
#include "device/links/NetDiscovery.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

class DevicePeer {
public:
    static constexpr int WaitMs = 5000;

    explicit DevicePeer(const char* address, std::uint16_t port = NetDiscovery::DevicePort)
        : address_(address) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &sa.sin_addr);
        listening_ = ::bind(listen_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
                     ::listen(listen_, 4) == 0;
    }
    ~DevicePeer() {
        closeConnection();
        ::close(listen_);
    }
    DevicePeer(const DevicePeer&) = delete;
    DevicePeer& operator=(const DevicePeer&) = delete;

    bool listening() const { return listening_; }
    const std::string& address() const { return address_; }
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
    // Whatever has arrived, without waiting; sets closed once the other side ended.
    std::vector<std::uint8_t> readAvailable() {
        std::vector<std::uint8_t> out;
        std::uint8_t b[256];
        ssize_t got = -1;
        while (conn_ >= 0 && (got = ::recv(conn_, b, sizeof b, MSG_DONTWAIT)) > 0)
            out.insert(out.end(), b, b + got);
        if (conn_ >= 0 && got == 0) closedByEditor_ = true;
        return out;
    }
    // The editor closed the connection (seen by the last readAvailable).
    bool closedByEditor() const { return closedByEditor_; }
    void write(const std::vector<std::uint8_t>& bytes) {
        ::send(conn_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    void closeConnection() {
        if (conn_ >= 0) ::close(conn_);
        conn_ = -1;
        closedByEditor_ = false;
    }

private:
    std::string address_;
    int listen_ = -1;
    int conn_ = -1;
    bool listening_ = false;
    bool closedByEditor_ = false;
};
