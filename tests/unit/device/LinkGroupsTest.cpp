/*
 * Checks how a link group is found from the per-channel link masks, and which channels that group
 * marks. Inputs 0..1 and outputs 2..7 each number their bits from bit 0, and bits beyond a side
 * are dropped, so 0xFFC1 on an output counts as 0x01. The second test reads masks through a
 * recording callable to see which channels the lookup touches and in what order.
 */
#include "device/LinkGroups.h"

#include <gtest/gtest.h>

#include <vector>

using namespace LinkGroups;

namespace {

// Masks of an unlinked processor: every channel holds only its own bit.
constexpr LinkMasks Unlinked = {0x01, 0x02, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20};

struct Case {
    const char* name;
    LinkMasks masks;
    int ch;
    int group;
    std::vector<int> marked;
};

} // namespace

// When a channel's own mask does not settle the group, lower channels of the same side are read
// upward; the first mask that holds the channel's bit wins, and otherwise the last mask read is
// used. For channel 5 (bit 0x08), channel 2's 0x01 lacks the bit and channel 3's 0x1A holds it;
// bits 1, 3 and 4 of 0x1A mark channels 3, 5 and 6. In every in-range case the asked channel is
// marked, even with group 0, and out-of-range channels give 0 and mark nothing.
TEST(LinkGroupsTest, GroupAndMarkedChannels) {
    const Case cases[] = {
        {"lone output marks only itself", Unlinked, 4, 0x04, {4}},
        {"lone input", Unlinked, 1, 0x02, {1}},
        {"inputs linked: leader",
         {0x03, 0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20},
         0,
         0x03,
         {0, 1}},
        {"inputs linked: follower with mask 0",
         {0x03, 0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20},
         1,
         0x03,
         {0, 1}},
        {"follower finds its leader's group",
         {0x01, 0x02, 0x01, 0x1A, 0x00, 0x00, 0x00, 0x20},
         5,
         0x1A,
         {3, 5, 6}},
        {"leader of an output group",
         {0x01, 0x02, 0x01, 0x1A, 0x00, 0x00, 0x00, 0x20},
         3,
         0x1A,
         {3, 5, 6}},
        {"first lower mask that holds the bit wins",
         {0x01, 0x02, 0x05, 0x0C, 0x00, 0x00, 0x00, 0x00},
         4,
         0x05,
         {2, 4}},
        {"fallback: the last mask examined",
         {0x01, 0x02, 0x01, 0x02, 0x00, 0x00, 0x00, 0x20},
         4,
         0x02,
         {3, 4}},
        {"fallback: first output uses its own mask",
         {0x01, 0x02, 0x00, 0x02, 0x04, 0x08, 0x10, 0x20},
         2,
         0x00,
         {2}},
        {"fallback: first input uses its own mask",
         {0x02, 0x02, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20},
         0,
         0x02,
         {0, 1}},
        {"inputs never search the outputs",
         {0x01, 0x00, 0x03, 0x02, 0x04, 0x08, 0x10, 0x20},
         1,
         0x01,
         {0, 1}},
        {"bits beyond the side are dropped",
         {0xFD, 0x02, 0xFF01, 0x02, 0x04, 0x08, 0x10, 0x20},
         0,
         0x01,
         {0}},
        {"output bits beyond Out6 are dropped",
         {0x01, 0x02, 0xFFC1, 0x02, 0x04, 0x08, 0x10, 0x20},
         2,
         0x01,
         {2}},
        {"channel below range", Unlinked, -1, 0, {}},
        {"channel above range", Unlinked, 8, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetLinkGroup(c.masks, c.ch), c.group);
        EXPECT_EQ(linkedChannels(c.masks, c.ch), c.marked);
    }
}

// The model is read through a callable; only channels of the asked side are read.
TEST(LinkGroupsTest, ReadsOnlyTheSideAndLowerChannels) {
    std::vector<int> read;
    const MaskReader reader = [&read](int ch) {
        read.push_back(ch);
        return ch == 2 ? 0x01 : 0;
    };
    // Channel 5's zero mask sends the lookup on to channels 2, 3 and 4. None of them holds bit
    // 0x08, so channel 4's 0, the last mask read, becomes the group.
    EXPECT_EQ(GetLinkGroup(reader, 5), 0);
    EXPECT_EQ(read, (std::vector<int>{5, 2, 3, 4}));
}
