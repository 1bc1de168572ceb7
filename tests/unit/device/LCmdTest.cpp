/*
 * Pins the byte layout of LCmd frames: BuildFrame in mode 1 writes 10 02, a 00 byte, the unit id,
 * a length byte counting the command and payload, the command, the payload, 10 03 and an XOR
 * checksum, so a frame is LEN + 8 bytes. Golden hex strings from hexFromBytes compare each command
 * class with its wire bytes. The parsing constructor is checked against BuildFrame output with the
 * unit id moved to byte 2, and against malformed input, where it still yields a command and
 * payload.
 */
#include "device/LCmd.h"
#include "device/McsCommands.h"
#include "tests/TestHex.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Narrows each int to a byte, so inputs can be written as plain lists such as 0x10, 2.
BSTM bytes(std::initializer_list<int> v) {
    BSTM b;
    for (int x : v)
        b.push_back(static_cast<std::uint8_t>(x));
    return b;
}

// Name14 is padded with spaces and Name8 with zeros; the golden frames show both copied byte for
// byte. Pass supplies the four bytes used by the password, lock and EEPROM frames.
const std::uint8_t Name14[14] = {'M', 'y', ' ', 'P', 'r', 'e', 's',
                                 'e', 't', ' ', ' ', ' ', ' ', ' '};
const std::uint8_t Name8[8] = {'O', 'u', 't', '1', 0, 0, 0, 0};
const std::uint8_t Pass[4] = {'3', '7', '1', '9'};

struct GoldenCase {
    const char* name;
    LCmd frame;
    const char* wire;
};

} // namespace

// Every frame class against its wire bytes (unit id 1 unless said).
TEST(LCmdTest, FramesMatchGoldenBytes) {
    // Byte i holds i, so a byte's value tells where in the block it came from.
    BSTM block(50);
    for (int i = 0; i < 50; ++i)
        block[i] = std::uint8_t(i);
    // Multi-byte values go out low byte first: gain 280 is 18 01 (0x0118), delay 32640 is 80 7F
    // and EEPROM address 0x0010 is 10 00. Mute sends its flag as given (7), polarity sends 1 for
    // any non-zero value, and the unit id 0x10 case shows that 0x10 inside a frame is not doubled.
    const GoldenCase cases[] = {
        {"poll", CM_MCS_CMD(1, Mcs::MCS_POLL), "10 02 00 01 01 12 10 03 13"},
        {"gain Out1 0 dB", CM_MCS_GAIN(1, 2, 280), "10 02 00 01 04 34 02 18 01 10 03 2B"},
        {"cmd one byte", CM_MCS_CMD(1, Mcs::MCS_RECALL_PRESET, 3), "10 02 00 01 02 20 03 10 03 21"},
        {"cmd two bytes", CM_MCS_CMD(1, Mcs::MCS_COPY_CHANNEL, 0, 1),
         "10 02 00 01 03 2A 00 01 10 03 28"},
        {"mcu reset", CM_MCS_MCU_RESET(1), "10 02 00 01 01 04 10 03 05"},
        {"read eeprom", CM_MCS_READ_EEPROM(1, 0x0102, 19), "10 02 00 01 04 19 02 01 13 10 03 0D"},
        {"write eeprom", CM_MCS_WRITE_EEPROM(1, 0x0010, 2, Pass),
         "10 02 00 01 06 1A 10 00 02 33 37 10 03 0A"},
        {"mute keeps flag", CM_MCS_MUTE(1, 3, 7), "10 02 00 01 03 35 03 07 10 03 32"},
        {"polarity non-zero sends 1", CM_MCS_POLARITY(1, 0, 9), "10 02 00 01 03 36 00 01 10 03 34"},
        {"delay", CM_MCS_DELAY(1, 7, 32640), "10 02 00 01 04 38 07 80 7F 10 03 C4"},
        {"work mode", CM_MCS_WORK_MODE(1, 3, 5), "10 02 00 01 03 39 03 05 10 03 3C"},
        {"matrix", CM_MCS_MATRIX(1, 4, 3), "10 02 00 01 03 3A 04 03 10 03 3E"},
        {"low pass", CM_MCS_LOW_PASS(1, 2, 300, 4), "10 02 00 01 05 31 02 2C 01 04 10 03 1F"},
        {"high pass", CM_MCS_HIGH_PASS(1, 5, 16, 20), "10 02 00 01 05 32 05 10 00 14 10 03 36"},
        {"peq", CM_MCS_PEQ(1, 2, 6, PeqBandRecord{240, 300, 100, 6}, 1),
         "10 02 00 01 0A 33 02 06 F0 00 2C 01 64 06 01 10 03 83"},
        {"comp", CM_MCS_COMP(1, 7, CompressorRecord{15, 12, 998, 2999, 220}),
         "10 02 00 01 0A 30 07 0F 0C E6 03 B7 0B DC 00 10 03 BB"},
        {"gate", CM_MCS_GATE(1, 1, GateRecord{0, 99, 99, 180}),
         "10 02 00 01 0A 3E 01 00 00 63 00 63 00 B4 00 10 03 81"},
        {"preset name", CM_MCS_PRESETNAME(1, Name14),
         "10 02 00 01 0F 26 4D 79 20 50 72 65 73 65 74 20 20 20 20 20 10 03 38"},
        {"channel name", CM_MCS_CHANNEL_NAME(1, 2, Name8),
         "10 02 00 01 0A 3D 02 4F 75 74 31 00 00 00 00 10 03 4A"},
        {"pass submit", CM_MCS_PASS_SUBMIT(1, 0, Pass),
         "10 02 00 01 06 2D 00 33 37 31 39 10 03 27"},
        {"set lock", CM_MCS_SET_LOCK(1, Pass), "10 02 00 01 05 2F 33 37 31 39 10 03 26"},
        {"unit id 0x10 unescaped", CM_MCS_CMD(0x10, Mcs::MCS_SYNC), "10 02 00 10 01 0F 10 03 1F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hexFromBytes(LCmd::BuildFrame(c.frame, 1)), c.wire);
    }
    // Download: block before preset, no count byte, the longest frame the editor sends.
    const BSTM dl = LCmd::BuildFrame(CM_MCS_DOWNLOAD(1, 29, 11, 50, block.data()), 1);
    // LEN 53 counts the command, block number, preset index and 50 data bytes, and 53 + 8 = 61.
    // Data byte i sits at 8 + i, so byte 57 holds block[49], which is 49.
    ASSERT_EQ(dl.size(), 61u);
    EXPECT_EQ(dl[4], 53);
    EXPECT_EQ(dl[5], Mcs::DOWNLOAD);
    EXPECT_EQ(dl[6], 11) << "block first";
    EXPECT_EQ(dl[7], 29) << "then preset index";
    EXPECT_EQ(dl[8], 0);
    EXPECT_EQ(dl[57], 49);
}

TEST(LCmdTest, BuildModesAndChecksum) {
    const CM_MCS_GAIN gain(1, 2, 280);
    // Mode 0 gives the payload alone, mode 2 nothing; only mode 1 frames it.
    EXPECT_EQ(hexFromBytes(LCmd::BuildFrame(gain, 0)), "02 18 01");
    EXPECT_TRUE(LCmd::BuildFrame(gain, 2).empty());
    EXPECT_EQ(LCmd::BuildFrame(LCmd(), 1).size(), 9u) << "empty payload: LEN 1, 9 bytes";
    // Every byte but the last XORs to the last: for the poll frame, 10^02^00^01^01^12^10^03 gives
    // 13, its checksum. The size check ties the length byte to the frame size.
    for (const LCmd& f : {LCmd(CM_MCS_GAIN(1, 2, 280)), LCmd(CM_MCS_COMP(3, 4, {}))}) {
        const BSTM w = LCmd::BuildFrame(f, 1);
        std::uint8_t x = 0;
        for (std::size_t i = 0; i + 1 < w.size(); ++i)
            x ^= w[i];
        EXPECT_EQ(x, w.back());
        EXPECT_EQ(w.size(), std::size_t(w[4]) + 8);
    }
}

// Parse what BuildFrame wrote, with the unit id moved to byte 2 as a processor sends it.
TEST(LCmdTest, ParseRoundTripsReplyFrames) {
    // Unit 5 and channel 7 differ from the fixed header bytes, so a field read from the wrong
    // offset shows; MCS_ACK checks a frame with no payload.
    const LCmd frames[] = {CM_MCS_GAIN(5, 2, 280), CM_MCS_PEQ(5, 7, 6, PeqBandRecord{}, 0),
                           CM_MCS_CMD(5, Mcs::MCS_ACK)};
    for (const LCmd& f : frames) {
        BSTM w = LCmd::BuildFrame(f, 1);
        // A reply carries the unit id at byte 2, where BuildFrame writes 00.
        w[2] = w[3];
        w[3] = 0x77; // byte 3 of a reply is not read
        const LCmd p(w, 1);
        EXPECT_EQ(p.GetUnitId(), 5);
        EXPECT_EQ(p.GetCommand(), f.GetCommand());
        EXPECT_EQ(p.GetPayload(), f.GetPayload());
    }
}

TEST(LCmdTest, ParseEdgeCases) {
    struct Case {
        const char* name;
        BSTM in;
        int unit, command;
        BSTM payload;
    };
    // The parser goes by LEN and not by the 10 03 markers: LEN 3 keeps 10 03 as payload, LEN 60
    // past the end takes everything after the command, and the checksum is not checked. Without
    // the 10 header the command comes from byte 0 and the unit is 0, yet the payload still starts
    // at byte 6 with LEN's count, giving {5}; the two-byte input is read the same way, giving
    // command 0x10.
    const Case cases[] = {
        {"wrong checksum accepted", bytes({0x10, 2, 1, 0, 2, 0x40, 9, 0x10, 3, 0xEE}), 1, 0x40,
         bytes({9})},
        {"0x10 and 0x03 inside payload", bytes({0x10, 2, 1, 1, 3, 0x24, 0x10, 3, 0x10, 3, 0}), 1,
         0x24, bytes({0x10, 3})},
        {"LEN 0 gives empty payload", bytes({0x10, 2, 1, 1, 0, 0x01, 0x10, 3, 0}), 1, 1, {}},
        {"LEN longer than the chunk is cut", bytes({0x10, 2, 1, 1, 60, 0x40, 1, 2, 0x10, 3, 0}), 1,
         0x40, bytes({1, 2, 0x10, 3, 0})},
        {"unframed: code is byte 0, unit 0", bytes({0x07, 2, 1, 1, 2, 0x40, 5, 6}), 0, 7,
         bytes({5})},
        {"empty input", {}, 0, 0, {}},
        {"short input", bytes({0x10, 0x02}), 0, 0x10, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LCmd p(c.in, 1);
        EXPECT_EQ(p.GetUnitId(), c.unit);
        EXPECT_EQ(p.GetCommand(), c.command);
        EXPECT_EQ(p.GetPayload(), c.payload);
    }
    // Mode 0 does not parse: the whole input is payload, with command and unit 0.
    const LCmd raw(bytes({1, 2, 3}), 0);
    EXPECT_EQ(raw.GetCommand(), 0);
    EXPECT_EQ(raw.GetUnitId(), 0);
    EXPECT_EQ(raw.GetPayload(), bytes({1, 2, 3}));
}
