#pragma once
#include "device/links/LinkProcessor.h"

#include <memory>

class HidDeviceHandle;

// The USB link over the processor's HID device (HidTransport): frames written as output
// reports and input reports read on the worker thread.
class LUsb : public LinkProcessor {
public:
    // Starts the worker over the device the session holds (none: nothing goes out). False
    // when this link was opened before.
    bool Open(std::shared_ptr<HidDeviceHandle> device);

protected:
    explicit LUsb(LinkOwner& owner) : LinkProcessor(owner, LinkMedium::Usb) {}
};
