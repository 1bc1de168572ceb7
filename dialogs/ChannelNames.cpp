/*
 * Reads and writes channel names through the dialog services, refusing channels that ChannelLayout
 * does not accept.
 */
#include "dialogs/ChannelNames.h"

#include "device/ChannelLayout.h"

#include <algorithm>

namespace ChannelNames {

using ChannelLayout::isChannel;

Name current(const DialogServices& services, int ch) {
    Name out{};
    if (!isChannel(ch)) return out;
    const std::uint8_t* p = services.GetChannelName(ch);
    if (!p) return out;
    // A name filling every byte has no NUL, so it is copied whole; shorter names leave the rest
    // zero from out{}.
    const auto end = std::find(p, p + out.size(), std::uint8_t(0));
    std::copy(p, end, out.begin());
    return out;
}

void rename(DialogServices& services, int ch, const Name& name) {
    if (!isChannel(ch)) return;
    services.SetChannelName(ch, name);
}

} // namespace ChannelNames
