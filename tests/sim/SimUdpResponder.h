#pragma once
#include "tests/sim/SimPollServer.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// The simulated processor's announce service: listens for the discovery datagram on a
// loopback address (the broadcast address the editor sends to, such as 127.0.0.255) and
// answers each one from every reply address, as processors on a network answer from their
// own addresses. Only 127.x.x.x addresses are bound and only senders in 127.x.x.x are
// answered, so nothing reaches beyond this machine.
class SimUdpResponder : public SimPollServer {
public:
    static constexpr std::uint16_t DiscoveryPort = 30303;
    static constexpr const char* RequestText = "Discovery: Who is out there?"; // what is answered
    static constexpr const char* AnnounceText =
        "ZX417\r\n00-04-A3-41-70-01\r\n"; // the answer's body

    explicit SimUdpResponder(SimProcessor& processor) : SimPollServer(processor) {}
    ~SimUdpResponder() override;

    // "a.b.c.255" for "a.b.c.d"; empty when the text is not an IPv4 address.
    static std::string broadcastFor(const std::string& address);

    // Listens on listenAddress:port and answers from each reply address (bound to the same
    // port number). False with errorString() when an address is not loopback or cannot be bound.
    bool start(const std::vector<std::string>& replyAddresses, const std::string& listenAddress,
               std::uint16_t port = DiscoveryPort);
    // Answers from address, listening on its broadcast address.
    bool start(const std::string& address) { return start({address}, broadcastFor(address)); }
    // Discovery requests answered since start.
    int requestsAnswered() const { return answered_.load(); }
    // Datagrams received that were not answered (other contents, or senders outside 127.x.x.x).
    int datagramsIgnored() const { return ignored_.load(); }

protected:
    void acceptPending() override;

private:
    void closeReplySockets();

    std::vector<int> replyFds_; // written by the loop thread; closed only while it is stopped
    std::atomic<int> answered_{0};
    std::atomic<int> ignored_{0};
};
