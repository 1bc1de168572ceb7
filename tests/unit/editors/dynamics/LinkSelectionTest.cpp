// Set in the link selection dialog, worked out from the rows' choices: the new masks, the
// mask writes and the copies into newly joined members, in the order they go out: every
// mask before any copy, so a copy lands in the new group whichever way the processor copies.
#include "editors/dynamics/LinkSelection.h"

#include <gtest/gtest.h>

namespace {

using LinkSelection::RowLeaders;
using LinkSelection::Step;
using Masks = LinkGroups::LinkMasks;

// Every channel leads only itself. A mask holds one bit per member within its side: the inputs use
// bits 0 and 1, and Out1 to Out6 use bits 0 to 5.
constexpr Masks Factory = {1, 2, 1, 2, 4, 8, 16, 32};
// Entry r is the leader chosen in row r; here every row chooses itself.
constexpr RowLeaders Alone = {0, 1, 2, 3, 4, 5, 6, 7};

Step copy(int leader, int member) {
    return {Step::Copy, leader, member};
}
// The first argument is the channel whose mask is written, which may be a follower being cleared
// to 0.
Step write(int leader, int mask) {
    return {Step::SetMask, leader, mask};
}

} // namespace

// Only masks that change are written, in channel order, and copies go only to members new to a
// group, after all writes. For example, when a follower moves, Out3's mask 28 (bits 2, 3, 4) loses
// Out5's bit 4 and becomes 12. Out1's mask 3 gains that bit and becomes 19, and only Out5 (channel
// 6) is copied. A choice across sides or of a later row leaves that row with mask 0.
TEST(LinkSelectionTest, MasksCopiesAndWritesFromTheRows) {
    const struct {
        const char* name;
        Masks current;
        RowLeaders rows;
        Masks expected;
        std::vector<Step> steps;
    } cases[] = {
        {"no links, nothing to do", Factory, Alone, Factory, {}},
        {"a pair: Out2 follows Out1",
         Factory,
         {0, 1, 2, 2, 4, 5, 6, 7},
         {1, 2, 3, 0, 4, 8, 16, 32},
         {write(2, 3), write(3, 0), copy(2, 3)}},
        {"a group of three: Out2, Out3 follow Out1",
         Factory,
         {0, 1, 2, 2, 2, 5, 6, 7},
         {1, 2, 7, 0, 0, 8, 16, 32},
         {write(2, 7), write(3, 0), write(4, 0), copy(2, 3), copy(2, 4)}},
        {"an unchanged group sends nothing",
         {1, 2, 7, 0, 0, 8, 16, 32},
         {0, 1, 2, 2, 2, 5, 6, 7},
         {1, 2, 7, 0, 0, 8, 16, 32},
         {}},
        {"re-leading: Out2 leaves Out1 and takes Out3",
         {1, 2, 7, 0, 0, 8, 16, 32},
         {0, 1, 2, 3, 3, 5, 6, 7},
         {1, 2, 1, 6, 0, 8, 16, 32},
         {write(2, 1), write(3, 6), copy(3, 4)}},
        {"breaking a group: every output leads itself again",
         {1, 2, 7, 0, 0, 8, 16, 32},
         Alone,
         Factory,
         {write(2, 1), write(3, 2), write(4, 4)}},
        {"a member joins an existing group: only it is copied",
         {1, 2, 3, 0, 4, 8, 16, 32},
         {0, 1, 2, 2, 2, 5, 6, 7},
         {1, 2, 7, 0, 0, 8, 16, 32},
         {write(2, 7), write(4, 0), copy(2, 4)}},
        {"inputs: InB follows InA",
         Factory,
         {0, 0, 2, 3, 4, 5, 6, 7},
         {3, 0, 1, 2, 4, 8, 16, 32},
         {write(0, 3), write(1, 0), copy(0, 1)}},
        {"inputs and outputs together, leaders in channel order",
         Factory,
         {0, 0, 2, 3, 4, 5, 6, 6},
         {3, 0, 1, 2, 4, 8, 48, 0},
         {write(0, 3), write(1, 0), write(6, 48), write(7, 0), copy(0, 1), copy(6, 7)}},
        {"a follower moves: Out5 leaves Out3's group for Out1's",
         {1, 2, 3, 0, 28, 0, 0, 32},
         {0, 1, 2, 2, 4, 4, 2, 7},
         {1, 2, 19, 0, 12, 0, 0, 32},
         {write(2, 19), write(4, 12), copy(2, 6)}},
        {"a leader moves: Out4 leaves Out5 alone and joins Out1",
         {1, 2, 3, 0, 4, 24, 0, 32},
         {0, 1, 2, 2, 4, 2, 6, 7},
         {1, 2, 11, 0, 4, 0, 16, 32},
         {write(2, 11), write(5, 0), write(6, 16), copy(2, 5)}},
        {"stray bits in a current mask are written away",
         {1, 2, 0x101, 2, 4, 8, 16, 32},
         Alone,
         Factory,
         {write(2, 1)}},
        {"a choice across sides or of a later row counts as none",
         Factory,
         {0, 1, 0, 5, 4, 5, 6, 7},
         {1, 2, 0, 0, 4, 8, 16, 32},
         {write(2, 0), write(3, 0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LinkSelection::Plan p = LinkSelection::plan(c.current, c.rows);
        EXPECT_EQ(p.masks, c.expected);
        EXPECT_EQ(p.steps, c.steps);
        // changed is true exactly when there is at least one step to send.
        EXPECT_EQ(p.changed, !c.steps.empty());
    }
}
