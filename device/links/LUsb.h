#pragma once
#include "device/links/LinkProcessor.h"

#include <memory>

class HidDeviceSlot;

// The USB link: frames written as HID output reports to the device the slot holds
// (HidTransport, on the worker thread); input reports handed over through OnReceived.
class LUsb : public LinkProcessor {
public:
    // Starts the worker over the device slot. False when this link was opened before.
    bool Open(std::shared_ptr<const HidDeviceSlot> device);
    // Bytes of one input report (main thread; any thread is safe).
    using LinkProcessor::OnReceived;

protected:
    explicit LUsb(LinkOwner& owner) : LinkProcessor(owner, LinkKind::Usb) {}
};
