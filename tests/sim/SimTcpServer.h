#pragma once
#include "tests/sim/SimPollServer.h"

#include <cstdint>
#include <string>

// The simulated processor's Ethernet side: a TCP server on a loopback address, each
// accepted connection with a session of its own. Only 127.x.x.x addresses are accepted,
// so nothing the simulator does can reach beyond this machine.
class SimTcpServer : public SimPollServer {
public:
    static constexpr std::uint16_t DefaultPort = 9761;
    static constexpr const char* DefaultAddress = "127.0.0.1";
    static constexpr int MaxClients = 8; // further connections are accepted and closed at once

    explicit SimTcpServer(SimProcessor& processor) : SimPollServer(processor) {}
    ~SimTcpServer() override;

    // True when address is a dotted IPv4 address in 127.0.0.0/8.
    static bool isLoopbackAddress(const std::string& address);

    // Binds address:port (port 0 picks a free port) and starts serving. False with
    // errorString() when the address is not loopback or the socket cannot be bound.
    bool start(const std::string& address = DefaultAddress, std::uint16_t port = DefaultPort);
    // The port actually bound; 0 before a good start.
    std::uint16_t port() const { return port_; }
    // Connections accepted since start.
    int acceptedConnections() const { return accepted_.load(); }

protected:
    void acceptPending() override;

private:
    std::uint16_t port_ = 0;
    std::atomic<int> accepted_{0};
};
