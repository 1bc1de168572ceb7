#pragma once
#include "device/links/LUsb.h"

// The USB link processor the device session creates (DeviceSession::UsbLink).
class LUsbProc final : public LUsb {
public:
    explicit LUsbProc(LinkOwner& owner) : LUsb(owner) {}
};
