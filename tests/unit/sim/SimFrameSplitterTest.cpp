/*
 * Checks that SimFrameSplitter cuts a byte stream, fed through push in chunks of any size, into
 * whole frames and returns them in order. A frame starts with 10 02, carries a length byte and
 * ends with 10 03 and a checksum. The cases cover frames split across calls, junk or false starts
 * before a frame, a wrong trailer, a start marker inside a payload, and an unfinished frame that
 * must be held. A second test checks that junk is counted in skippedBytes and not kept in the
 * buffer.
 */
#include "tests/sim/SimFrameSplitter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Parses whitespace-separated hex tokens, so "10 02" gives {0x10, 0x02}; a token std::stoul cannot
// read throws and fails the test.
BSTM hexBytes(const std::string& text) {
    BSTM out;
    std::istringstream in(text);
    std::string tok;
    while (in >> tok)
        out.push_back(std::uint8_t(std::stoul(tok, nullptr, 16)));
    return out;
}

// The length byte after the header counts the bytes up to the 10 03 trailer: 01 covers the single
// 12 in Poll, 04 the four bytes in Gain. The last byte is the XOR of all bytes before it, 13 and
// 2B here.
const char* const Poll = "10 02 00 01 01 12 10 03 13";
const char* const Gain = "10 02 00 01 04 34 02 18 01 10 03 2B";

struct SplitCase {
    const char* name;
    std::vector<std::string> chunks;   // pushed one after the other
    std::vector<std::string> expected; // frames, in order
};

} // namespace

TEST(SimFrameSplitterTest, CutsStreamsIntoFrames) {
    const SplitCase cases[] = {
        {"one frame", {Poll}, {Poll}},
        {"two frames in one chunk", {std::string(Poll) + " " + Gain}, {Poll, Gain}},
        {"frame split byte by byte",
         {"10", "02", "00", "01", "01", "12", "10", "03", "13"},
         {Poll}},
        {"split inside the header", {"10 02 00", "01 04 34 02 18 01 10 03 2B"}, {Gain}},
        {"junk before the start", {std::string("55 AA 00 FF 03 ") + Poll}, {Poll}},
        {"lone 10 before the start", {std::string("10 10 ") + Poll}, {Poll}},
        {"length 0 is no frame", {std::string("10 02 00 01 00 ") + Poll}, {Poll}},
        {"bad trailer resyncs", {std::string("10 02 00 01 01 12 AA BB 13 ") + Poll}, {Poll}},
        {"start marker inside a payload is data",
         {"10 02 00 01 03 2A 10 02 10 03 28"},
         {"10 02 00 01 03 2A 10 02 10 03 28"}},
        {"incomplete frame is held", {"10 02 00 01 04 34 02"}, {}},
    };
    // Each case uses a fresh splitter and pushes its chunks in order, so part of a frame must stay
    // buffered between push calls.
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        SimFrameSplitter s;
        std::vector<BSTM> got;
        for (const std::string& chunk : c.chunks) {
            for (BSTM& f : s.push(hexBytes(chunk)))
                got.push_back(std::move(f));
        }
        std::vector<BSTM> want;
        for (const std::string& e : c.expected)
            want.push_back(hexBytes(e));
        EXPECT_EQ(got, want);
    }
}

// A run of bytes with no frame start must not pile up in the buffer.
TEST(SimFrameSplitterTest, JunkDoesNotGrowTheBuffer) {
    SimFrameSplitter s;
    const BSTM junk(10000, 0x55);
    EXPECT_TRUE(s.push(junk).empty());
    EXPECT_EQ(s.buffered(), 0u);
    EXPECT_EQ(s.skippedBytes(), junk.size());
    // A false start with a big length byte is dropped once its trailer proves wrong.
    BSTM fake = hexBytes("10 02 00 01 FF");
    // Length FF asks for 255 payload bytes, so 00 stands where 10 03 belongs; the false start must
    // be dropped and the Poll frame behind it still found.
    fake.resize(fake.size() + 300, 0x00);
    const BSTM poll = hexBytes(Poll);
    fake.insert(fake.end(), poll.begin(), poll.end());
    const std::vector<BSTM> frames = s.push(fake);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], poll);
    EXPECT_LE(s.buffered(), std::size_t(SimFrameSplitter::MaxFrameSize));
}
