/*
 * Turns each row's chosen leader into new link masks, then lists the mask writes and
 * leader-to-member copies needed to get from the current masks to them. Writes are listed first,
 * and copies are appended after all of them.
 */
#include "editors/dynamics/LinkSelection.h"
#include "device/ChannelLayout.h"

namespace LinkSelection {

using ChannelLayout::sideBit;
using ChannelLayout::sideSize;
using ChannelLayout::sideStart;

LinkGroups::LinkMasks masksFromRows(const RowLeaders& rows) {
    LinkGroups::LinkMasks masks{};
    for (int r = 0; r < ChannelLayout::Channels; ++r) {
        const int leader = rows[std::size_t(r)];
        // A NoLeader row (-1) is always below sideStart, so it is skipped here as well. For
        // example, row 3 choosing 2 sets row 3's side bit in mask 2.
        if (leader < sideStart(r) || leader > r) continue;
        masks[std::size_t(leader)] |= std::uint16_t(1u << sideBit(r));
    }
    return masks;
}

Plan plan(const LinkGroups::LinkMasks& current, const RowLeaders& rows) {
    Plan p;
    p.masks = masksFromRows(rows);
    std::vector<Step> copies;
    for (int leader = 0; leader < ChannelLayout::Channels; ++leader) {
        const int first = sideStart(leader);
        const unsigned now = current[std::size_t(leader)];
        const unsigned wanted = p.masks[std::size_t(leader)];
        // Only rows from the leader onward are scanned, because an earlier row can never choose a
        // later leader.
        for (int r = leader; r < first + sideSize(leader); ++r) {
            const unsigned bit = 1u << sideBit(r);
            // Only bits that are newly set count here; dropped bits reach the processor through
            // the SetMask below.
            if (!(wanted & bit) || (now & bit)) continue;
            p.changed = true;
            // A leader whose own bit is newly set marks the plan changed but gets no copy.
            if (r != leader) copies.push_back({Step::Copy, leader, r});
        }
        if (now != wanted) {
            p.steps.push_back({Step::SetMask, leader, int(wanted)});
            p.changed = true;
        }
    }
    // The copies go after every SetMask, so each copy runs under the new groups.
    p.steps.insert(p.steps.end(), copies.begin(), copies.end());
    return p;
}

} // namespace LinkSelection
