/*
 * Checks FrameAssembler by feeding it hex chunks and comparing the frames it returns, and the
 * bytes it still holds, with each case's expectation. The frames here are 10 02, two bytes, a LEN
 * byte, LEN bytes, 10 03 and a checksum, so each is 8 + LEN bytes long. Serial and Packet modes
 * hunt for that shape, while Raw64 cuts the stream into 64-byte pieces. Each case runs all its
 * chunks through one assembler, so bytes left from one chunk join the next.
 */
#include "device/links/FrameAssembler.h"

#include "LinkTestSupport.h"

#include <gtest/gtest.h>

using linktest::bytesFromHex;
using linktest::hexFromBytes;
using Mode = FrameAssembler::Mode;

namespace {

// LEN 1 at the fifth byte, so the frame is 8 + 1 = 9 bytes.
const std::string Ack = "10 02 01 00 01 01 10 03 12";
// A level reply: 18 bytes (LEN 10).
const std::string Levels = "10 02 01 00 0A 40 01 02 03 04 05 06 07 08 09 10 03 5B";

// Joins n copies with single spaces, and n of 0 gives an empty string.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += (out.empty() ? "" : " ") + s;
    return out;
}

// A frame of LEN len (len - 1 payload bytes of 0x55).
std::string frameOfLen(int len) {
    // The frame is 8 + len bytes long, so len 120 gives 128 bytes. The trailing checksum 00 is
    // arbitrary because checksums are not checked.
    BSTM f = bytesFromHex("10 02 01 00");
    f.push_back(std::uint8_t(len));
    f.push_back(0x40);
    for (int i = 1; i < len; ++i)
        f.push_back(0x55);
    f.push_back(0x10);
    f.push_back(0x03);
    f.push_back(0x00);
    return hexFromBytes(f);
}

struct AssemblerCase {
    const char* name;
    Mode mode;
    std::vector<std::string> chunks;
    std::vector<std::string> frames;
    // Bytes that buffered() reports after the last chunk, such as a started frame waiting for its
    // rest.
    std::size_t leftOver;
};

} // namespace

TEST(FrameAssemblerTest, CutsStreamsIntoFrames) {
    // Five 18-byte replies make 90 bytes. Adding the 10-byte head of a sixth gives the 100-byte
    // chunk. Its first 64 bytes form the one Raw64 piece, and the other 36 stay buffered.
    const std::string fiveLevels = repeat(Levels, 5);
    const BSTM sixth = bytesFromHex(Levels);
    const std::string head = hexFromBytes(BSTM(sixth.begin(), sixth.begin() + 10));
    const std::string tail = hexFromBytes(BSTM(sixth.begin() + 10, sixth.end()));
    const BSTM hundred = bytesFromHex(fiveLevels + " " + head);
    const std::string firstRaw = hexFromBytes(BSTM(hundred.begin(), hundred.begin() + 64));

    const AssemblerCase cases[] = {
        {"one frame", Mode::Serial, {Ack}, {Ack}, 0},
        {"garbage before the start is dropped", Mode::Serial, {"AA 55 03 " + Ack}, {Ack}, 0},
        {"byte after 10 that is not 02 is dropped",
         Mode::Serial,
         {"10 11 02 01 00 01 01 10 03 12"},
         {Ack},
         0},
        {"garbage between frames", Mode::Serial, {Ack + " FF 00 10 FF " + Ack}, {Ack, Ack}, 0},
        {"payload bytes 10 and 03 are data",
         Mode::Serial,
         {"10 02 01 00 03 40 10 03 10 03 00"},
         {"10 02 01 00 03 40 10 03 10 03 00"},
         0},
        {"checksum is not checked",
         Mode::Serial,
         {"10 02 01 00 01 01 10 03 FF"},
         {"10 02 01 00 01 01 10 03 FF"},
         0},
        {"LEN 0 is dropped and the hunt restarts",
         Mode::Serial,
         {"10 02 01 00 00 01 10 03 13 " + Ack},
         {Ack},
         0},
        {"LEN 0 with a real start inside",
         Mode::Serial,
         {"10 02 10 02 00 01 01 01 10 03 12"},
         {"10 02 00 01 01 01 10 03 12"},
         0},
        {"LEN 255 is dropped, not waited for",
         Mode::Serial,
         {"10 02 01 00 FF 01 " + Ack},
         {Ack},
         0},
        {"LEN 120 is the longest frame taken",
         Mode::Serial,
         {frameOfLen(120)},
         {frameOfLen(120)},
         0},
        {"LEN 121 is too long", Mode::Serial, {frameOfLen(121) + " " + Ack}, {Ack}, 0},
        {"frame split byte by byte",
         Mode::Serial,
         {"10", "02", "01", "00", "01", "01", "10", "03", "12"},
         {Ack},
         0},
        {"frame split across chunks",
         Mode::Serial,
         {"AA 10 02 01", "00 01 01 10", "03 12 10 02"},
         {Ack},
         2},
        {"100-byte chunk holding five frames and a part",
         Mode::Serial,
         {fiveLevels + " " + head},
         {Levels, Levels, Levels, Levels, Levels},
         10},
        {"the part completes with the next chunk",
         Mode::Serial,
         {fiveLevels + " " + head, tail},
         {Levels, Levels, Levels, Levels, Levels, Levels},
         0},
        {"packet mode cuts as serial",
         Mode::Packet,
         {"EE " + Ack + " " + Levels},
         {Ack, Levels},
         0},
        {"packet mode drops LEN 0 too",
         Mode::Packet,
         {"10 02 01 00 00 01 10 03 13 " + Ack},
         {Ack},
         0},
        {"raw mode keeps every byte in 64-byte chunks",
         Mode::Raw64,
         {fiveLevels + " " + head},
         {firstRaw},
         36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameAssembler a(c.mode);
        std::vector<std::string> got;
        for (const auto& chunk : c.chunks) {
            const BSTM bytes = bytesFromHex(chunk);
            for (const BSTM& f : a.push(bytes))
                got.push_back(hexFromBytes(f));
        }
        // The expected frames go through the same hex round trip as the results, so both lists
        // share one string format.
        std::vector<std::string> want;
        for (const auto& f : c.frames)
            want.push_back(hexFromBytes(bytesFromHex(f)));
        EXPECT_EQ(got, want);
        EXPECT_EQ(a.buffered(), c.leftOver);
    }
}

// Every LEN byte from 0 to 255 is offered, each followed by 40 bytes of 0x10. A LEN that is too
// long must be dropped rather than held, so the buffer never exceeds 128 bytes, the 8 + 120 of the
// longest accepted frame.
TEST(FrameAssemblerTest, NeverHoldsMoreThanTheLongestFrame) {
    FrameAssembler a(Mode::Serial);
    std::size_t most = 0;
    // Starts with every possible length byte, each followed by filler.
    for (int len = 0; len < 256; ++len) {
        BSTM bytes = bytesFromHex("10 02 01 00");
        bytes.push_back(std::uint8_t(len));
        bytes.insert(bytes.end(), 40, 0x10);
        for (std::uint8_t b : bytes) {
            a.pushByte(b);
            most = std::max(most, a.buffered());
        }
    }
    EXPECT_LE(most, std::size_t(128));
}

// setMode clears the bytes buffered under Raw64, so the Ack that follows is parsed from its own
// start.
TEST(FrameAssemblerTest, ModeChangeDropsAPartialFrame) {
    FrameAssembler a(Mode::Raw64);
    a.push(bytesFromHex("AA BB CC"));
    a.setMode(Mode::Packet);
    EXPECT_EQ(a.buffered(), 0u);
    const auto frames = a.push(bytesFromHex(Ack));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(hexFromBytes(frames[0]), Ack);
}
