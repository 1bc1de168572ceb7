/*
 * Tests HidReport's two conversions: wrapping one frame into a fixed-length output report, and
 * working out how many bytes of an input report belong to its frame.
 */
#include "device/links/HidReport.h"
#include "tests/TestHex.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Parses hex pairs separated by whitespace, and an empty string yields no bytes.
std::vector<std::uint8_t> bytesOf(const std::string& hex) {
    std::vector<std::uint8_t> out;
    std::istringstream in(hex);
    std::string pair;
    while (in >> pair)
        out.push_back(static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16)));
    return out;
}

// A report is a report ID of 0, then the frame, then zero filler, so a 9-byte frame needs at least
// 10 bytes. Anything smaller, and an empty frame, yields no report.
TEST(HidReportTest, OutputReportsCarryOneWholeFrame) {
    struct Case {
        const char* name;
        const char* frame;
        int reportLength;
        const char* report; // empty: nothing is written
    };
    const Case cases[] = {
        {"poll frame padded to the report", "10 02 00 01 01 12 10 03 13", 12,
         "00 10 02 00 01 01 12 10 03 13 00 00"},
        {"frame filling the report exactly", "10 02 00 01 01 12 10 03 13", 10,
         "00 10 02 00 01 01 12 10 03 13"},
        {"frame one byte too long is not split", "10 02 00 01 01 12 10 03 13", 9, ""},
        {"empty frame", "", 65, ""},
        {"report length of zero", "10 02", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto frame = bytesOf(c.frame);
        EXPECT_EQ(hexFromBytes(HidReport::outputReport(frame, c.reportLength)), c.report);
    }
}

// The frame length is 8 plus the fifth byte read as signed, capped at the data size and floored at
// 0. So 0x20 gives 40, capped to 8; 0x80 is -128, giving 0; and 0xF9 is -7, giving 1.
TEST(HidReportTest, InputReportsHandOverTheFrameTheirLengthByteGives) {
    struct Case {
        const char* name;
        const char* data;
        int expected;
    };
    const Case cases[] = {
        {"frame followed by filler", "10 02 00 01 01 01 10 03 11 00 00 00", 9},
        {"length byte larger than the report", "10 02 00 01 20 01 10 03", 8},
        {"length byte 0x80 reads as negative", "10 02 00 01 80 01 10 03 11", 0},
        {"length byte 0xF9 leaves one byte", "10 02 00 01 F9 01 10 03 11", 1},
        {"too short to hold the length byte", "10 02 00 01", 0},
        {"empty report", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto data = bytesOf(c.data);
        EXPECT_EQ(HidReport::inputFrameBytes(data), c.expected);
    }
}

} // namespace
