#pragma once
#include "device/ChannelLayout.h"
#include "device/LinkGroups.h"

#include <array>
#include <vector>

// What Set in the link selection dialog does, worked out from the grid alone.
//
// The grid has one row per channel; in the row of channel r exactly one button is down,
// naming the channel r follows (r itself when r leads). The new mask of a leader c holds
// bit r (side bit) for every row r whose chosen leader is c; a channel no row chose gets 0.
// Every changed mask goes first, leaders in channel order; then, for each leader in channel
// order, one copy (leader -> member) per member newly added to its mask, in row order.
//
// The masks go first because a processor may copy into the destination's whole link group
// (as the offline channel copy does): under the old masks that group is the joining
// channel's old one, whose other channels the user never touched, or no group at all when an
// earlier mask of the same Set took the channel out of it. Under the new masks the group is
// the leader's own, whose members hold the leader's settings already, so the copy reaches
// exactly the regrouped channels whether the processor copies into the destination alone or
// into its group.
namespace LinkSelection {

constexpr int NoLeader = -1; // a row with no button down

using RowLeaders = std::array<int, ChannelLayout::Channels>; // chosen leader channel per row

struct Step {
    enum Kind { Copy, SetMask };
    Kind kind;
    int leader; // channel 0..7
    int value;  // Copy: the member channel; SetMask: the new mask
    bool operator==(const Step&) const = default;
};

struct Plan {
    LinkGroups::LinkMasks masks{}; // the new mask of every channel
    std::vector<Step> steps;       // in the order they are to be carried out
    bool changed = false;          // anything copied or written: the views need a reload
};

// The new masks from the rows' choices. A choice outside the row's side, or a later
// channel than the row itself, counts as no choice.
LinkGroups::LinkMasks masksFromRows(const RowLeaders& rows);

// Masks from the rows' choices, and the copies and writes that bring the current masks
// there. A member whose own channel is the leader (a follower that becomes a leader) is
// not copied: its settings are already its own.
Plan plan(const LinkGroups::LinkMasks& current, const RowLeaders& rows);

} // namespace LinkSelection
