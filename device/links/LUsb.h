#pragma once
#include "device/links/LinkProcessor.h"

// The USB link: frames written as HID output reports by the device session
// (LinkOwner::UsbWriteReport, on the worker thread); input reports handed back through
// OnReceived.
class LUsb : public LinkProcessor {
public:
    // Starts the worker. False when this link was opened before.
    bool Open();
    // Bytes of one input report (main thread; any thread is safe).
    using LinkProcessor::OnReceived;

protected:
    explicit LUsb(LinkOwner& owner) : LinkProcessor(owner, LinkKind::Usb) {}
};
