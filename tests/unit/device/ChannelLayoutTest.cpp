#include "device/ChannelLayout.h"

#include <gtest/gtest.h>

using namespace ChannelLayout;

// The edges around both sides: one below the first channel, the two inputs' ends, the
// outputs' ends and one past the last channel. Every check of a channel number goes through
// these predicates, so a channel outside 0..7 must be neither side.
TEST(ChannelLayoutTest, ChannelPredicatesAndNamesAtTheEdges) {
    const struct {
        int ch;
        bool channel;
        bool input;
        bool output;
        const char* name;
    } cases[] = {
        {-1, false, false, false, ""},  {0, true, true, false, "InA"},
        {1, true, true, false, "InB"},  {2, true, false, true, "Out1"},
        {7, true, false, true, "Out6"}, {8, false, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ch);
        EXPECT_EQ(isChannel(c.ch), c.channel);
        EXPECT_EQ(isInput(c.ch), c.input);
        EXPECT_EQ(isOutput(c.ch), c.output);
        EXPECT_EQ(channelName(c.ch), QString::fromLatin1(c.name));
    }
}

TEST(ChannelLayoutTest, SideArithmeticOfEveryChannel) {
    const struct {
        int ch;
        int start;
        int size;
        int bit;
        int mask;
        int bands;
    } cases[] = {
        {0, 0, 2, 0, 0x03, 5}, {1, 0, 2, 1, 0x03, 5}, {2, 2, 6, 0, 0x3F, 7},
        {3, 2, 6, 1, 0x3F, 7}, {6, 2, 6, 4, 0x3F, 7}, {7, 2, 6, 5, 0x3F, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ch);
        EXPECT_EQ(sideStart(c.ch), c.start);
        EXPECT_EQ(sideSize(c.ch), c.size);
        EXPECT_EQ(sideBit(c.ch), c.bit);
        EXPECT_EQ(sideMask(c.ch), c.mask);
        EXPECT_EQ(bandCount(c.ch), c.bands);
    }
}

TEST(ChannelLayoutTest, BandsOfAChannel) {
    const struct {
        int ch;
        int band;
        bool expected;
    } cases[] = {
        {0, -1, false}, {0, 0, true},   {0, 4, true},  {1, 5, false},  {2, 6, true},
        {7, 7, false},  {-1, 0, false}, {8, 0, false}, {-1, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.ch << " band " << c.band);
        EXPECT_EQ(isBand(c.ch, c.band), c.expected);
    }
}

TEST(ChannelLayoutTest, ControlNamesTakeTheSidesBase) {
    EXPECT_EQ(controlName("rzbMuteIn", "rzbMuteOut", 1), "rzbMuteInB");
    EXPECT_EQ(controlName("rzbMuteIn", "rzbMuteOut", 4), "rzbMuteOut3");
    EXPECT_EQ(controlName("In ", "Out ", 7), "Out 6");
    EXPECT_EQ(controlName("In", "Out", -1), "");
    EXPECT_EQ(controlName("In", "Out", 8), "");
    // One base for both sides, the channel's short name appended.
    EXPECT_EQ(controlName("isGain", 0), "isGainInA");
    EXPECT_EQ(controlName("edGain", 1), "edGainInB");
    EXPECT_EQ(controlName("rzbMute", 2), "rzbMuteOut1");
    EXPECT_EQ(controlName("pbLevel", 7), "pbLevelOut6");
}
