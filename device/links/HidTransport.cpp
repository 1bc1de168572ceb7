#include "device/links/HidTransport.h"

#include "device/links/HidReport.h"
#include "platform/HidBackend.h"

#include <span>

HidTransport::HidTransport(std::shared_ptr<HidDeviceHandle> device) : device_(std::move(device)) {}

void HidTransport::start(std::function<void()>) {
    if (device_) device_->input().take();
}

int HidTransport::readFd() {
    return device_ ? device_->input().fd() : -1;
}

LinkTransport::ReadResult HidTransport::read(BSTM& out) {
    if (!device_ || !device_->input().pop(report_)) return ReadResult::Nothing;
    // One frame per report; only the bytes the report holds are handed over, and a length
    // byte read as negative hands over nothing.
    const int count = HidReport::inputFrameBytes(report_);
    if (count <= 0) return ReadResult::Nothing;
    out.insert(out.end(), report_.begin(), report_.begin() + count);
    return ReadResult::Data;
}

LinkTransport::WriteResult HidTransport::write(const std::uint8_t* frame, int n) {
    if (!frame || n <= 0 || !device_ || !device_->isOpen()) return WriteResult::Skipped;
    // One report carries one whole frame or nothing.
    const std::vector<std::uint8_t> report =
        HidReport::outputReport(std::span(frame, std::size_t(n)), device_->outputReportLength());
    if (report.empty()) return WriteResult::Skipped;
    return device_->writeReport(report.data(), int(report.size())) < 0 ? WriteResult::Failed
                                                                       : WriteResult::Written;
}

void HidTransport::close() {
    if (device_) device_->input().release();
}
