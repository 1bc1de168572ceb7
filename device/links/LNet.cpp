#include "device/links/LNet.h"

#include "device/links/CallbackTransport.h"
#include "device/links/LinkOwner.h"

bool LNet::Open() {
    LinkOwner* owner = &owner_;
    return openTransport(std::make_unique<CallbackTransport>(
        [owner](const std::uint8_t* bytes, int n) { owner->NetWrite(bytes, n); }));
}
