#include "device/links/HidTransport.h"

#include "device/links/HidReport.h"
#include "platform/HidBackend.h"

#include <span>
#include <vector>

void HidDeviceSlot::hold(std::shared_ptr<HidDeviceHandle> device) {
    std::lock_guard lock(mutex_);
    device_ = std::move(device);
}

std::shared_ptr<HidDeviceHandle> HidDeviceSlot::device() const {
    std::lock_guard lock(mutex_);
    return device_;
}

HidTransport::HidTransport(std::shared_ptr<const HidDeviceSlot> slot) : slot_(std::move(slot)) {}

LinkTransport::WriteResult HidTransport::write(const std::uint8_t* frame, int n) {
    if (!frame || n <= 0 || !slot_) return WriteResult::Skipped;
    const std::shared_ptr<HidDeviceHandle> device = slot_->device();
    if (!device) return WriteResult::Skipped;
    // One report carries one whole frame or nothing.
    const std::vector<std::uint8_t> report =
        HidReport::outputReport(std::span(frame, std::size_t(n)), device->outputReportLength());
    if (report.empty()) return WriteResult::Skipped;
    return device->writeReport(report.data(), int(report.size())) < 0 ? WriteResult::Failed
                                                                      : WriteResult::Written;
}
