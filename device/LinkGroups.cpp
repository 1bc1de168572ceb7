/*
 * Works out link groups from per-channel masks read through a callable, so one rule serves both a
 * live reader and a stored LinkMasks array. GetLinkGroup finds the mask that holds ch's side bit.
 * linkedChannels turns that mask into ascending channel numbers. leaderOf names the lower channel
 * whose mask holds the bit. The array overloads only wrap the array in a lambda that captures it
 * by reference.
 */
#include "device/LinkGroups.h"

namespace LinkGroups {

using ChannelLayout::isChannel;
using ChannelLayout::sideBit;
using ChannelLayout::sideMask;
using ChannelLayout::sideSize;
using ChannelLayout::sideStart;

std::optional<int> leaderOf(const MaskReader& maskOf, int ch) {
    if (!isChannel(ch)) return std::nullopt;
    const unsigned bit = 1u << sideBit(ch);
    if (static_cast<unsigned>(maskOf(ch)) & bit) return std::nullopt;
    for (int lower = sideStart(ch); lower < ch; ++lower)
        if (static_cast<unsigned>(maskOf(lower)) & bit) return lower;
    return std::nullopt;
}

int GetLinkGroup(const MaskReader& maskOf, int ch) {
    if (!isChannel(ch)) return 0;
    const unsigned bit = 1u << sideBit(ch);
    unsigned mask = static_cast<unsigned>(maskOf(ch));
    // With side bit 2 (0x04), ch's own mask 0 and the side's first channel holding 0x07, the scan
    // breaks there and the group is 0x07.
    if ((mask & bit) == 0) {
        for (int lower = sideStart(ch); lower < ch; ++lower) {
            mask = static_cast<unsigned>(maskOf(lower));
            if (mask & bit) break;
        }
    }
    return static_cast<int>(mask & static_cast<unsigned>(sideMask(ch)));
}

int GetLinkGroup(const LinkMasks& masks, int ch) {
    return GetLinkGroup([&masks](int c) { return int(masks[static_cast<std::size_t>(c)]); }, ch);
}

std::vector<int> linkedChannels(const MaskReader& maskOf, int ch) {
    std::vector<int> channels;
    if (!isChannel(ch)) return channels;
    const int first = sideStart(ch);
    // OR-ing ch's own bit in keeps ch in the result even when the fallback mask lacks it.
    const unsigned group = static_cast<unsigned>(GetLinkGroup(maskOf, ch)) | (1u << sideBit(ch));
    for (int b = 0; b < sideSize(ch); ++b)
        if (group & (1u << b)) channels.push_back(first + b);
    return channels;
}

std::vector<int> linkedChannels(const LinkMasks& masks, int ch) {
    return linkedChannels([&masks](int c) { return int(masks[static_cast<std::size_t>(c)]); }, ch);
}

} // namespace LinkGroups
