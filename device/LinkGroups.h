#pragma once
#include "device/ChannelLayout.h"
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Link groups. Each channel has a LinkMask with one bit per channel of its own side
// (inputs: bit = channel; outputs: bit = channel - 2). A group is held by its leader,
// whose mask has its own bit and its members' bits; a member's mask lacks its own bit.
//
// The group of channel ch: ch's own mask when it holds ch's bit; else the mask of the
// first lower channel of the same side (ascending) that holds it; when none does, the
// last mask examined, which is ch's own mask for the first channel of a side.
namespace LinkGroups {

using LinkMasks = std::array<std::uint16_t, ChannelLayout::Channels>; // indexed by channel 0..7
using MaskReader = std::function<int(int channel)>; // e.g. LUnitControl::GetLinkMask

// The group mask of ch, limited to the bits of ch's side (bits beyond the side name no
// channel and are dropped). 0 for a channel outside 0..7.
int GetLinkGroup(const MaskReader& maskOf, int ch);
int GetLinkGroup(const LinkMasks& masks, int ch);

// The channels (0..7) whose bits ch's group holds, ascending: the editors a
// MarkLinked* call marks, the strips a Mirror* call sets, the channels an offline channel
// copy writes. ch itself is always among them, also when a fallback group lacks its bit,
// so a copy to ch never misses ch. Empty for a channel outside 0..7.
std::vector<int> linkedChannels(const MaskReader& maskOf, int ch);
std::vector<int> linkedChannels(const LinkMasks& masks, int ch);

// The leader ch follows: when ch's own mask lacks its bit, the first lower channel of its
// side whose mask holds it. None for a leader, an unlinked channel, a channel no mask holds
// (the group rule's fallback names no leader) and a channel outside 0..7. A follower's gain,
// polarity and mute go to this leader too (LUnitControl::sendToOwnMasks says why).
std::optional<int> leaderOf(const MaskReader& maskOf, int ch);

} // namespace LinkGroups
