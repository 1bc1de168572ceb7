/*
 * Checks the meter widgets' arithmetic through their setters and static helpers: the clamping of a
 * position, how many segments light, which colour zone a segment falls in, and the progress bar's
 * colour level. Each bar case builds a fresh bar or calls a static function, while the progress
 * cases share one bar and step its position.
 */
#include "platform/LevelBar.h"
#include "platform/LedLamp.h"
#include "platform/LevelProgressBar.h"

#include <gtest/gtest.h>

TEST(LevelBarTest, PositionIsClampedToTheRange) {
    const struct {
        const char* name;
        int set;
        int expected;
    } cases[] = {
        {"inside", 51, 51},
        {"below", -55, 0},
        {"above", 101, 100},
        {"top", 100, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LevelBar bar;
        bar.setPosition(c.set);
        EXPECT_EQ(bar.position(), c.expected);
    }
}

TEST(LevelBarTest, LitSegmentsAndZones) {
    const struct {
        const char* name;
        int position;
        int segments;
        int lit;
    } cases[] = {
        {"empty", 0, 45, 0},       {"full", 100, 45, 45},  {"half rounds", 50, 45, 23},
        {"one percent", 1, 45, 0}, {"lamp on", 100, 1, 1}, {"lamp off", 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Traced: 50 of 100 over 45 segments is 22.5 and must give 23, while 1 gives 0.45 and must
        // give 0, so the count is rounded to the nearest segment, not up or down.
        EXPECT_EQ(LevelBar::litSegments(c.position, 0, 100, c.segments), c.lit);
    }
    // 61 / 31 split of the strip meters over 10 segments: 6 low, 3 middle, 1 top.
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 10; ++i)
        ++counts[LevelBar::zoneOf(i, 10, 61, 31)];
    EXPECT_EQ(counts[0], 6);
    EXPECT_EQ(counts[1], 3);
    EXPECT_EQ(counts[2], 1);
}

// The progress window's colour changes at 70 % and at 90 % (9/13 = 69 %, 10/13 = 76 %, 12/13 = 92
// %).
TEST(LevelProgressBarTest, ColourLevelChangesAt70And90Percent) {
    const struct {
        int position;
        int level;
    } cases[] = {{0, 0}, {8, 0}, {9, 0}, {10, 1}, {11, 1}, {12, 2}, {13, 2}};
    LevelProgressBar bar;
    bar.setMaximum(13);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        bar.setPosition(c.position);
        EXPECT_EQ(bar.level(), c.level) << "percent " << bar.percent();
    }
    EXPECT_EQ(LevelProgressBar::levelOf(69, 70, 90), 0);
    EXPECT_EQ(LevelProgressBar::levelOf(70, 70, 90), 1);
    EXPECT_EQ(LevelProgressBar::levelOf(90, 70, 90), 2);
    // 99 is past the maximum of 13 and is clamped to it.
    bar.setPosition(99);
    EXPECT_EQ(bar.position(), 13);
}

TEST(LedLampTest, SwitchesState) {
    LedLamp led;
    EXPECT_FALSE(led.isActive());
    led.setActive(true);
    EXPECT_TRUE(led.isActive());
}
