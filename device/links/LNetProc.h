#pragma once
#include "device/links/LNet.h"

// The Ethernet link processor the device session creates (DeviceSession::NetLink).
class LNetProc final : public LNet {
public:
    explicit LNetProc(LinkOwner& owner) : LNet(owner) {}
};
