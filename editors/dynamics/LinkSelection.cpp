#include "editors/dynamics/LinkSelection.h"
#include "device/ChannelLayout.h"

namespace LinkSelection {

namespace {
constexpr int FirstOutput = ChannelLayout::FirstOutput;
constexpr int Inputs = ChannelLayout::Inputs;
constexpr int Outputs = ChannelLayout::Outputs;
} // namespace

int sideFirst(int ch) {
    return ch < FirstOutput ? 0 : FirstOutput;
}

int sideCount(int ch) {
    return ch < FirstOutput ? Inputs : Outputs;
}

LinkGroups::LinkMasks masksFromRows(const RowLeaders& rows) {
    LinkGroups::LinkMasks masks{};
    for (int r = 0; r < LinkGroups::Channels; ++r) {
        const int leader = rows[std::size_t(r)];
        const int first = sideFirst(r);
        if (leader < first || leader > r) continue;
        masks[std::size_t(leader)] |= std::uint16_t(1u << (r - first));
    }
    return masks;
}

Plan plan(const LinkGroups::LinkMasks& current, const RowLeaders& rows) {
    Plan p;
    p.masks = masksFromRows(rows);
    for (int leader = 0; leader < LinkGroups::Channels; ++leader) {
        const int first = sideFirst(leader);
        const unsigned now = current[std::size_t(leader)];
        const unsigned wanted = p.masks[std::size_t(leader)];
        for (int r = leader; r < first + sideCount(leader); ++r) {
            const unsigned bit = 1u << (r - first);
            if (!(wanted & bit) || (now & bit)) continue;
            p.changed = true;
            if (r != leader) p.steps.push_back({Step::Copy, leader, r});
        }
        if (now != wanted) {
            p.steps.push_back({Step::SetMask, leader, int(wanted)});
            p.changed = true;
        }
    }
    return p;
}

} // namespace LinkSelection
