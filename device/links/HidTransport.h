#pragma once
#include "device/links/LinkTransport.h"

#include <memory>
#include <vector>

class HidDeviceHandle;

// The USB link's transport over the processor's HID device, which the device session
// checked out and hands over: every frame goes out as one output report (HidReport), and
// each input report the device's queue holds is read on the worker, its frame handed to the
// link. The transport takes the device's input reports while the link is open; reports
// that come at other times are dropped. The session keeps finding, holding and letting go
// of the device on the main thread (arrival, unplug, read errors).
class HidTransport : public LinkTransport {
public:
    // Without a device nothing is written or read.
    explicit HidTransport(std::shared_ptr<HidDeviceHandle> device);

    void start(std::function<void()> wakeWorker) override;
    int readFd() override;
    // One input report: the frame it carries (HidReport::inputFrameBytes); Nothing when no
    // report waits or the report carries no frame.
    ReadResult read(BSTM& out) override;
    // Skipped when there is no device, the device was let go (checked in or unplugged) or
    // the frame does not fit one report; Failed when the device refuses the report (it is
    // gone or reports an error).
    WriteResult write(const std::uint8_t* frame, int n) override;
    void close() override;

private:
    // Shared with the device session, which may let go of it while the link is open; the
    // transport's share keeps it alive until the link closed.
    const std::shared_ptr<HidDeviceHandle> device_;
    std::vector<std::uint8_t> report_; // worker only: the report being read
};
