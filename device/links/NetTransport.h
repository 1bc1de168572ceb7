#pragma once
#include "device/links/LinkTransport.h"

#include <memory>

class TcpClientSocket;

// The Ethernet link's transport over the TCP connection to the processor. The device
// session makes the connection (address, connecting, its events) on the main thread and
// hands the socket over; the transport takes its reads, so that the worker alone reads the
// connection, through a descriptor of its own, and writes frames into it.
class NetTransport : public LinkTransport {
public:
    explicit NetTransport(std::shared_ptr<TcpClientSocket> socket);

    // Takes the socket's reads; the worker is woken when the connection comes up.
    void start(std::function<void()> wakeWorker) override;
    // The connection once it is up, else -1.
    int readFd() override;
    // At most LinkLimits::NetReadBytes; Failed when the processor closed the connection
    // (end of stream) or it broke.
    ReadResult read(BSTM& out) override;
    // Written also while the connection is being made (the frame goes out once it is up);
    // Unsent when the socket is inactive or its send buffer is full: nothing went out (the
    // re-sends and time-outs cover it); Failed when the connection broke under the
    // write (reset by the peer).
    WriteResult write(const std::uint8_t* frame, int n) override;
    // Gives the reads back to the socket.
    void close() override;

private:
    // Shared with the device session, which connects and closes it on the main thread; the
    // socket's own lock guards it. The link keeps its transport until the worker ended.
    const std::shared_ptr<TcpClientSocket> socket_;
    int fd_ = -1; // worker only (close() runs after it ended): the worker's own descriptor
};
