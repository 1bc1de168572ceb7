#include "device/LinkGroups.h"

namespace LinkGroups {

namespace {

bool isInput(int ch) {
    return ch < ChannelLayout::FirstOutput;
}
int firstOfSide(int ch) {
    return isInput(ch) ? 0 : ChannelLayout::FirstOutput;
}
unsigned sideBits(int ch) {
    return isInput(ch) ? InputSideBits : OutputSideBits;
}

} // namespace

int GetLinkGroup(const MaskReader& maskOf, int ch) {
    if (ch < 0 || ch >= Channels) return 0;
    const unsigned bit = 1u << (ch - firstOfSide(ch));
    unsigned mask = static_cast<unsigned>(maskOf(ch));
    if ((mask & bit) == 0) {
        for (int lower = firstOfSide(ch); lower < ch; ++lower) {
            mask = static_cast<unsigned>(maskOf(lower));
            if (mask & bit) break;
        }
    }
    return static_cast<int>(mask & sideBits(ch));
}

int GetLinkGroup(const LinkMasks& masks, int ch) {
    return GetLinkGroup([&masks](int c) { return int(masks[static_cast<std::size_t>(c)]); }, ch);
}

std::vector<int> linkedChannels(const MaskReader& maskOf, int ch) {
    std::vector<int> channels;
    if (ch < 0 || ch >= Channels) return channels;
    const int first = firstOfSide(ch);
    const unsigned group = static_cast<unsigned>(GetLinkGroup(maskOf, ch)) | (1u << (ch - first));
    for (int b = 0; b < (isInput(ch) ? 2 : 6); ++b)
        if (group & (1u << b)) channels.push_back(first + b);
    return channels;
}

std::vector<int> linkedChannels(const LinkMasks& masks, int ch) {
    return linkedChannels([&masks](int c) { return int(masks[static_cast<std::size_t>(c)]); }, ch);
}

} // namespace LinkGroups
