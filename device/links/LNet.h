#pragma once
#include "device/links/LinkProcessor.h"

#include <memory>

class LastFrameStore;
class TcpClientSocket;

// The Ethernet link: frames written into the TCP connection (NetTransport, on the worker
// thread), each kept as the last frame written; bytes read from the connection handed over
// through OnReceived.
class LNet : public LinkProcessor {
public:
    // Starts the worker over the socket. False when this link was opened before.
    bool Open(std::shared_ptr<TcpClientSocket> socket, std::shared_ptr<LastFrameStore> lastFrame);
    // Bytes read from the connection (main thread; any thread is safe).
    using LinkProcessor::OnReceived;

protected:
    explicit LNet(LinkOwner& owner) : LinkProcessor(owner, LinkKind::Net) {}
};
