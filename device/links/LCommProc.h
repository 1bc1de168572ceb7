#pragma once
#include "device/links/LComm.h"

// The serial link processor the device session creates (DeviceSession::ComLink). All of its
// behaviour lives in LComm and the shared LinkProcessor; this is the type that is made.
class LCommProc final : public LComm {
public:
    explicit LCommProc(LinkOwner& owner) : LComm(owner) {}
};
