/*
 * Wraps one wire frame in a USB output report and finds the frame inside an input report. A frame
 * is never split across reports.
 */
#include "device/links/HidReport.h"
#include "device/McsCodes.h"

#include <algorithm>

namespace HidReport {

std::vector<std::uint8_t> outputReport(std::span<const std::uint8_t> frame, int reportLength) {
    // One byte goes to the report id. So a 63-byte frame fits a 64-byte report, while a 64-byte
    // frame gives an empty result.
    if (frame.empty() || int(frame.size()) + 1 > reportLength) return {};
    std::vector<std::uint8_t> report(std::size_t(reportLength), Filler);
    report[0] = OutputReportId;
    std::copy(frame.begin(), frame.end(), report.begin() + 1);
    return report;
}

int inputFrameBytes(std::span<const std::uint8_t> data) {
    if (data.size() <= std::size_t(Mcs::LenOffset)) return 0;
    // For example, a LEN byte of 0xF9 reads as -7 and gives 1, 0xF8 gives 0, and anything lower
    // goes negative, which returns 0.
    const int frameLength =
        int(static_cast<std::int8_t>(data[std::size_t(Mcs::LenOffset)])) + Mcs::FrameOverhead;
    const int count = std::min(int(data.size()), frameLength);
    return count > 0 ? count : 0;
}

} // namespace HidReport
