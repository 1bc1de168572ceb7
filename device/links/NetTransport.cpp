#include "device/links/NetTransport.h"

#include "device/links/LastFrameStore.h"
#include "platform/TcpClientSocket.h"

NetTransport::NetTransport(std::shared_ptr<TcpClientSocket> socket,
                           std::shared_ptr<LastFrameStore> lastFrame)
    : socket_(std::move(socket)), lastFrame_(std::move(lastFrame)) {}

LinkTransport::WriteResult NetTransport::write(const std::uint8_t* frame, int n) {
    if (!frame || n <= 0 || !socket_) return WriteResult::Skipped;
    if (lastFrame_) lastFrame_->store(frame, n);
    return socket_->sendBuf(frame, n) == TcpClientSocket::Broken ? WriteResult::Failed
                                                                 : WriteResult::Written;
}
