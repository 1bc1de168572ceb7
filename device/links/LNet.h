#pragma once
#include "device/links/LinkProcessor.h"

#include <memory>

class TcpClientSocket;

// The Ethernet link over the TCP connection (NetTransport): frames written into it and its
// bytes read on the worker thread. A read of LinkLimits::NetShortReadBytes or fewer is the
// processor asking for the last frame again: the link writes it once more.
class LNet : public LinkProcessor {
public:
    // Starts the worker over the socket the session connects. False when this link was
    // opened before.
    bool Open(std::shared_ptr<TcpClientSocket> socket);

protected:
    explicit LNet(LinkOwner& owner) : LinkProcessor(owner, LinkMedium::Net) {}
};
