/*
 * Checks the helpers that turn readings into meter state: dB values into bar positions on the
 * input and output scales, a reply payload into eight levels and a limit mask, a mask and
 * compressor ratio into a lamp, and a whole reading into a view. Table-driven cases name
 * themselves through SCOPED_TRACE.
 */
#include "device/LevelMeters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace LevelMeters;

// Positions lie in 0..100, and the two scales differ: -28 dB gives 51 on inputs and 50 on outputs,
// and -54 gives 1 only on inputs. The values -2, -1 and +10 clamp to 100, while -55, -60, -128 and
// NaN give 0.
TEST(LevelMetersTest, BarPositions) {
    const struct {
        const char* name;
        double dB;
        int input;
        int output;
    } cases[] = {
        {"-60 is empty", -60, 0, 0},
        {"-55 (blanked) is empty", -55, 0, 0},
        {"-54.5", -54.5, 0, 0},
        {"-54 shows 1 on inputs, 0 on outputs", -54, 1, 0},
        {"-28: 51.9 and 50", -28, 51, 50},
        {"-3", -3, 100, 98},
        {"-2 is full (101 shown as 100)", -2, 100, 100},
        {"-1 is full", -1, 100, 100},
        {"+10 is full", 10, 100, 100},
        {"-128 is empty", -128, 0, 0},
        {"NaN is empty", std::nan(""), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(inputBarPosition(c.dB), c.input);
        EXPECT_EQ(outputBarPosition(c.dB), c.output);
    }
}

TEST(LevelMetersTest, DecodeReply) {
    const std::vector<std::uint8_t> payload = {0xE4, 0xC4, 0x00, 0xFF, 0x80,
                                               0x7F, 0xFE, 0xCA, 0x25};
    // Each of the first eight bytes gives one channel's level in order, and the ninth gives the
    // limit mask; a tenth byte changes neither.
    const auto r = decodeLevels(payload);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->levelDb, (std::array<int, 8>{-28, -60, 0, -1, -128, 127, -2, -54}));
    EXPECT_EQ(r->limitMask, 0x25);

    std::vector<std::uint8_t> longer = payload;
    longer.push_back(0x11);
    ASSERT_TRUE(decodeLevels(longer).has_value());
    EXPECT_EQ(decodeLevels(longer)->limitMask, 0x25);
}

// A short reply is never read past its end; the caller keeps the last reading.
TEST(LevelMetersTest, ShortReplyIsIgnored) {
    const std::vector<std::uint8_t> payload = {0xE4, 0xC4, 0x00, 0xFF, 0x80,
                                               0x7F, 0xFE, 0xCA, 0x25};
    // n runs from 0 to 8, so every length short of the nine bytes must be refused.
    for (std::size_t n = 0; n < payload.size(); ++n) {
        SCOPED_TRACE(n);
        // A copy of exactly n bytes, so that AddressSanitizer sees any read beyond it.
        const std::vector<std::uint8_t> shortPayload(payload.begin(), payload.begin() + long(n));
        EXPECT_FALSE(decodeLevels(shortPayload).has_value());
    }
}

// Channels 2..7 are Out1..Out6, so Out6 is channel 7 with bit 0x20, and Out5 does not answer to
// that bit. A set bit stays dark at ratio 0, and inputs or channels past 7 never light.
TEST(LevelMetersTest, LimitLampFollowsMaskAndRatio) {
    const struct {
        const char* name;
        std::uint8_t mask;
        int ch;
        std::uint8_t ratio;
        bool lit;
    } cases[] = {
        {"bit set, compressor active", 0x01, 2, 3, true},
        {"bit set, ratio 1.0 never lights", 0x01, 2, 0, false},
        {"bit clear", 0x3E, 2, 3, false},
        {"Out6", 0x20, 7, 15, true},
        {"Out6 bit for Out5", 0x20, 6, 15, false},
        {"inputs have no lamp", 0xFF, 1, 3, false},
        {"channel out of range", 0xFF, 8, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(limitLit(c.mask, c.ch, c.ratio), c.lit);
    }
}

TEST(LevelMetersTest, ViewOfAReading) {
    LevelReading r;
    r.levelDb = {-28, -54, -28, -54, -2, -60, 0, -30};
    r.limitMask = 0x07; // Out1..Out3 report limiting
    // The six ratios belong to Out1..Out6: with mask 0x07, Out1 (ratio 4) and Out3 (ratio 15)
    // light while Out2 (ratio 0) stays off. Bars 0 and 1 use the input scale and bars 2..7 the
    // output scale, so -28 gives 51 at bar 0 but 50 at bar 2.
    const MeterView v = meterView(r, {4, 0, 15, 4, 4, 4});
    EXPECT_EQ(v.bar, (std::array<int, 8>{51, 1, 50, 0, 100, 0, 100, 46}));
    EXPECT_EQ(v.limit, (std::array<int, 6>{LampLit, LampOff, LampLit, LampOff, LampOff, LampOff}));
    EXPECT_EQ(v.levelDb[5], -60.0f);

    const MeterView q = quietView();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(q.bar[i], 0);
        EXPECT_EQ(inputBarPosition(q.levelDb[i]), 0);
        EXPECT_EQ(outputBarPosition(q.levelDb[i]), 0);
    }
    for (int lamp : q.limit)
        EXPECT_EQ(lamp, LampOff);
}

TEST(LevelMetersTest, LimitValueBecomesABarPosition) {
    // The fraction is dropped (55.9 gives 55), the result is clamped to 0..100, and NaN gives 0.
    EXPECT_EQ(limitBarPosition(100.0), 100);
    EXPECT_EQ(limitBarPosition(0.0), 0);
    EXPECT_EQ(limitBarPosition(55.9), 55);
    EXPECT_EQ(limitBarPosition(1e9), 100);
    EXPECT_EQ(limitBarPosition(-3), 0);
    EXPECT_EQ(limitBarPosition(std::nan("")), 0);
}
