/*
 * Wraps the TCP socket in a NetTransport and starts the shared worker; false when already opened
 * or setup fails.
 */
#include "device/links/LNet.h"

#include "device/links/NetTransport.h"

bool LNet::Open(std::shared_ptr<TcpClientSocket> socket) {
    return openTransport(std::make_unique<NetTransport>(std::move(socket)));
}
