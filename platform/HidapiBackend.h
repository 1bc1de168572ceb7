#pragma once
#include "platform/HidBackend.h"

#include <cstdint>
#include <memory>
#include <vector>

class PostedCalls;
class QTimer;

// The HID controller on hidapi (hidraw). Each checked-out device has a read thread that
// puts every input report into the device's queue (HidInputReports), where the USB link's
// worker takes it. Arrivals and removals are
// found by listing the attached devices again every WatchIntervalMs while someone listens
// for them; a read failure triggers that listing at once, so an unplugged device is
// reported as unplugged rather than as a read error.
//
// Reports are taken as unnumbered (report ID 0, not part of the data read), as the
// processor sends them; an output report is OutputReportBytes long, report ID included.
class HidapiBackend final : public HidBackend {
public:
    static constexpr int WatchIntervalMs = 1000; // how often arrivals and removals are looked for
    static constexpr int ReadWaitMs = 100; // a read thread's longest wait before it checks for stop
    static constexpr int OutputReportBytes = 65; // report ID and 64 data bytes
    static constexpr int InputReportBytes = 64;  // data bytes read per report

    HidapiBackend();
    ~HidapiBackend() override;
    HidapiBackend(const HidapiBackend&) = delete;
    HidapiBackend& operator=(const HidapiBackend&) = delete;

    void setEvents(HidEvents events) override;
    std::vector<HidDeviceInfo> enumerate() override;
    std::shared_ptr<HidDeviceHandle> checkOutByIndex(int index) override;
    void checkIn(const std::shared_ptr<HidDeviceHandle>& device) override;
    QString openError() const override { return openError_; }

private:
    class Device;

    static std::vector<HidDeviceInfo> listAttached();
    // Lists the devices again; reports every one gone as unplugged, then any change.
    void watch();
    void onReadError(std::uint64_t serial, int code);
    std::shared_ptr<Device> checkedOut(std::uint64_t serial) const;

    bool initialised_ = false;
    HidEvents events_;
    std::unique_ptr<PostedCalls>
        context_; // read failures of the read threads; deleting it drops them
    std::unique_ptr<QTimer> watchTimer_;
    std::vector<HidDeviceInfo> listed_;  // the last enumerate(), what indexes refer to
    std::vector<HidDeviceInfo> present_; // the last watch
    std::vector<std::shared_ptr<Device>> checkedOut_;
    std::uint64_t nextSerial_ = 1;
    QString openError_; // why the last check-out failed
};
