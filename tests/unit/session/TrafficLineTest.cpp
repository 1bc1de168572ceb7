/*
 * Checks the traffic monitor's text: a head, then every byte as two upper-case hex digits and a
 * space. Written frames of the two lock commands have their code and checksum masked. The count of
 * received bytes that belong to the frame a block starts with is checked too. Expected strings are
 * whole frames from LCmd::BuildFrame, so a framing change breaks them.
 */
#include "session/TrafficLine.h"
#include "device/LCmd.h"
#include "device/McsCodes.h"
#include "device/McsCommands.h"

#include <gtest/gtest.h>

namespace {
// The whole wire frame: 10 02, unit and length bytes, payload, 10 03, then the checksum last.
BSTM wire(const LCmd& frame) {
    return LCmd::BuildFrame(frame, 1);
}

QString written(const char* head, const BSTM& frame) {
    return TrafficLine::formatWritten(head, frame.data(), int(frame.size()));
}

// The lock code the masked frames carry; none of its characters may appear in written lines.
const std::uint8_t Code[4] = {'3', '7', '1', '9'};
} // namespace

TEST(TrafficLineTest, EveryByteIsTwoUpperCaseDigitsAndASpace) {
    const BSTM poll = wire(CM_MCS_CMD(1, Mcs::MCS_POLL));
    EXPECT_EQ(written("NET W ", poll), "NET W 10 02 00 01 01 12 10 03 13 ");
    EXPECT_EQ(TrafficLine::format("COM R ", poll.data(), int(poll.size())),
              "COM R 10 02 00 01 01 12 10 03 13 ");
    const std::uint8_t high[] = {0xAB, 0x0F, 0xFF, 0x00};
    EXPECT_EQ(TrafficLine::format("COM R ", high, 4), "COM R AB 0F FF 00 ");
    // A null pointer, or a length of zero or less, yields the head alone.
    EXPECT_EQ(TrafficLine::format("COM W ", nullptr, 3), "COM W ");
    EXPECT_EQ(TrafficLine::format("NET R ", poll.data(), 0), "NET R ");
    EXPECT_EQ(TrafficLine::formatWritten("COM W ", high, -1), "COM W ");
}

// The panel-lock code must not be readable off the monitor: its four characters and the
// checksum (the XOR of every byte, code included) are masked in written frames.
TEST(TrafficLineTest, PasswordBytesOfLockFramesAreMasked) {
    const struct {
        const char* name;
        BSTM frame;
        const char* expected;
    } cases[] = {
        {"submit", wire(CM_MCS_PASS_SUBMIT(1, 0, Code)),
         "COM W 10 02 00 01 06 2D 00 ** ** ** ** 10 03 ** "},
        {"set lock", wire(CM_MCS_SET_LOCK(3, Code)),
         "COM W 10 02 00 03 05 2F ** ** ** ** 10 03 ** "},
        {"other code keeps its bytes", wire(CM_MCS_CMD(1, Mcs::MCS_RECALL_PRESET, 0x33)),
         "COM W 10 02 00 01 02 20 33 10 03 11 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written("COM W ", c.frame), c.expected);
    }
}

TEST(TrafficLineTest, MaskingCopesWithCutFramesAndAnyHead) {
    const BSTM submit = wire(CM_MCS_PASS_SUBMIT(1, 0, Code));
    // Nine bytes end after two of the four code bytes; both still print as ** although no checksum
    // follows.
    EXPECT_EQ(TrafficLine::formatWritten("COM W ", submit.data(), 9),
              "COM W 10 02 00 01 06 2D 00 ** ** ")
        << "a cut frame shows what it holds, still masked";
    EXPECT_EQ(TrafficLine::formatWritten("USB W 00  ", submit.data(), 6),
              "USB W 00  10 02 00 01 06 2D ");
    // The first byte is 00, not 10, so even the lock code's characters pass unmasked.
    const std::uint8_t notAFrame[] = {0x00, 0x02, 0x00, 0x01, 0x05, Mcs::SET_LOCK, '3', '7'};
    EXPECT_EQ(TrafficLine::formatWritten("COM W ", notAFrame, 8), "COM W 00 02 00 01 05 2F 33 37 ")
        << "bytes that do not start a frame are shown as they are";
}

// The count is the length byte plus eight, capped at the bytes given. Length 1 gives 9 of 11, and
// length 9 gives 17, capped to 6. 0xFD, read as -3, gives 5, and 0xF0, read as -16, falls below
// zero and counts as 0.
TEST(TrafficLineTest, ReceivedBlocksListTheFrameTheyStartWith) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int expected;
    } cases[] = {
        {"whole frame and more",
         {0x10, 0x02, 0x01, 0x00, 0x01, 0x12, 0x10, 0x03, 0x13, 0xAA, 0xBB},
         9},
        {"shorter than its length", {0x10, 0x02, 0x01, 0x00, 0x09, 0x12}, 6},
        {"no length byte", {0x10, 0x02, 0x01}, 3},
        {"negative length", {0x10, 0x02, 0x01, 0x00, 0xF0, 0x12}, 0},
        {"length byte -3", {0x10, 0x02, 0x01, 0x01, 0xFD, 0x12, 0x10}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TrafficLine::framedCount(c.bytes.data(), int(c.bytes.size())), c.expected);
    }
}
