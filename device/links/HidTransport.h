#pragma once
#include "device/links/LinkTransport.h"

#include <memory>
#include <mutex>

class HidDeviceHandle;

// The processor's HID device as the USB link sees it. The device session points it at the
// device it holds, or at none, on the main thread (a check-out, an unplug); the link's worker
// takes its own share of the device for each write, so an unplug cannot free the device
// under a write.
class HidDeviceSlot {
public:
    void hold(std::shared_ptr<HidDeviceHandle> device);
    std::shared_ptr<HidDeviceHandle> device() const;

private:
    mutable std::mutex mutex_; // guards device_
    std::shared_ptr<HidDeviceHandle> device_;
};

// The USB link's transport: every frame goes out as one output report (HidReport) to the
// device the slot holds at that moment. Input reports come on the main thread from the HID
// controller and reach the link through OnReceived.
class HidTransport : public LinkTransport {
public:
    explicit HidTransport(std::shared_ptr<const HidDeviceSlot> slot);

    // Skipped when no device is held or the frame does not fit one report; Failed when the
    // held device refuses the report (it is gone or reports an error).
    WriteResult write(const std::uint8_t* frame, int n) override;

private:
    // Shared with the device session; the link keeps its transport until the worker ended,
    // so the slot outlives every write.
    const std::shared_ptr<const HidDeviceSlot> slot_;
};
