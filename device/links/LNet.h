#pragma once
#include "device/links/LinkProcessor.h"

// The Ethernet link: frames written into the TCP connection by the device session
// (LinkOwner::NetWrite, on the worker thread); bytes read from it handed back through
// OnReceived.
class LNet : public LinkProcessor {
public:
    // Starts the worker. False when this link was opened before.
    bool Open();
    // Bytes read from the connection (main thread; any thread is safe).
    using LinkProcessor::OnReceived;

protected:
    explicit LNet(LinkOwner& owner) : LinkProcessor(owner, LinkKind::Net) {}
};
