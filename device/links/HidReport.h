#pragma once
#include <cstdint>
#include <span>
#include <vector>

// USB HID reports of the processor. Each report carries exactly one wire frame: an output
// report is the report id 0, the frame, then filler bytes up to the device's report length;
// an input report starts with the frame, whose LEN byte gives its size (LEN + 8). The
// processor writes LEN as a signed byte, so a value from 0x80 up reads as negative and the
// report carries no frame.
namespace HidReport {

constexpr std::uint8_t OutputReportId = 0; // the processor has one unnumbered report
constexpr std::uint8_t InputReportId = 0;
constexpr std::uint8_t Filler = 0; // pads an output report to its full length

// The output report of a frame for a device whose output reports are reportLength bytes
// (report id included). Empty when the frame is empty or does not fit one report: a frame
// is never split.
std::vector<std::uint8_t> outputReport(std::span<const std::uint8_t> frame, int reportLength);

// How many leading bytes of an input report's data are its frame: LEN + 8 read from the
// signed LEN byte, at most the data's size. 0 when the data is too short to hold LEN or
// LEN reads as too negative.
int inputFrameBytes(std::span<const std::uint8_t> data);

} // namespace HidReport
