#include "device/links/NetTransport.h"

#include "device/links/LastFrameStore.h"
#include "platform/TcpClientSocket.h"

NetTransport::NetTransport(std::shared_ptr<TcpClientSocket> socket,
                           std::shared_ptr<LastFrameStore> lastFrame)
    : socket_(std::move(socket)), lastFrame_(std::move(lastFrame)) {}

LinkTransport::WriteResult NetTransport::write(const std::uint8_t* frame, int n) {
    if (!frame || n <= 0 || !socket_) return WriteResult::Skipped;
    if (lastFrame_) lastFrame_->store(frame, n);
    const int sent = socket_->sendBuf(frame, n);
    if (sent == TcpClientSocket::Broken) return WriteResult::Failed;
    // An inactive socket, or a full send buffer: not a byte went out.
    return sent < 0 ? WriteResult::Unsent : WriteResult::Written;
}
