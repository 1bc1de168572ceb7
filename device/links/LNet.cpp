#include "device/links/LNet.h"

#include "device/links/NetTransport.h"

bool LNet::Open(std::shared_ptr<TcpClientSocket> socket,
                std::shared_ptr<LastFrameStore> lastFrame) {
    return openTransport(std::make_unique<NetTransport>(std::move(socket), std::move(lastFrame)));
}
