#include "device/links/LUsb.h"

#include "device/links/CallbackTransport.h"
#include "device/links/LinkOwner.h"

bool LUsb::Open() {
    LinkOwner* owner = &owner_;
    return openTransport(std::make_unique<CallbackTransport>(
        [owner](const std::uint8_t* bytes, int n) { owner->UsbWriteReport(bytes, n); }));
}
