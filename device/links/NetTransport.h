#pragma once
#include "device/links/LinkTransport.h"

#include <memory>

class LastFrameStore;
class TcpClientSocket;

// The Ethernet link's transport: frames written into the TCP connection to the processor.
// The device session opens, reads and closes the connection on the main thread; the worker
// only writes. Every frame written is also kept as the last frame, which the session writes
// again when the processor asks for it with a short read.
class NetTransport : public LinkTransport {
public:
    NetTransport(std::shared_ptr<TcpClientSocket> socket,
                 std::shared_ptr<LastFrameStore> lastFrame);

    // Written also while the connection is being made (the frame goes out once it is up);
    // Unsent when the socket is inactive or its send buffer is full: nothing went out (the
    // re-sends and time-outs cover it); Failed when the connection broke under the
    // write (reset by the peer).
    WriteResult write(const std::uint8_t* frame, int n) override;

private:
    // Both shared with the device session; the link keeps its transport until the worker
    // ended, so neither goes away under a write. Each has its own lock.
    const std::shared_ptr<TcpClientSocket> socket_;
    const std::shared_ptr<LastFrameStore> lastFrame_;
};
