/*
 * Carries link frames over the TCP socket the device session owns. start hands the socket's reads
 * to the transport along with the wake callback. The worker then reads through its own duplicated
 * descriptor and writes through the socket. close hands the reads back.
 */
#include "device/links/NetTransport.h"

#include "device/links/LinkCodes.h"
#include "platform/TcpClientSocket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

NetTransport::NetTransport(std::shared_ptr<TcpClientSocket> socket) : socket_(std::move(socket)) {}

void NetTransport::start(std::function<void()> wakeWorker) {
    if (socket_) socket_->takeReads(std::move(wakeWorker));
}

int NetTransport::readFd() {
    // This is retried before every wait until the socket yields a descriptor, so a connection that
    // comes up later is picked up.
    if (fd_ < 0 && socket_) fd_ = socket_->duplicateForReader();
    return fd_;
}

LinkTransport::ReadResult NetTransport::read(BSTM& out) {
    if (fd_ < 0) return ReadResult::Nothing;
    std::uint8_t buffer[LinkLimits::NetReadBytes];
    // MSG_DONTWAIT keeps the worker from blocking, and EAGAIN or EINTR counts as nothing waiting
    // rather than a failure.
    const ssize_t got = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got > 0) {
        out.insert(out.end(), buffer, buffer + got);
        return ReadResult::Data;
    }
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return ReadResult::Nothing;
    return ReadResult::Failed; // end of stream, or the connection broke
}

LinkTransport::WriteResult NetTransport::write(const std::uint8_t* frame, int n) {
    if (!frame || n <= 0 || !socket_) return WriteResult::Skipped;
    const int sent = socket_->sendBuf(frame, n);
    if (sent == TcpClientSocket::Broken) return WriteResult::Failed;
    // An inactive socket, or a full send buffer: not a byte went out.
    return sent < 0 ? WriteResult::Unsent : WriteResult::Written;
}

void NetTransport::close() {
    if (socket_) socket_->releaseReads();
    // Only the worker's duplicate is closed; the socket stays with the device session.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}
