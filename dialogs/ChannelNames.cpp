#include "dialogs/ChannelNames.h"

#include "device/ChannelLayout.h"
#include "device/LUnitControl.h"
#include "device/WindowServices.h"

#include <algorithm>

namespace ChannelNames {

using ChannelLayout::isChannel;

QString channelText(int ch) {
    return ChannelLayout::channelName(ch);
}

Name current(int ch) {
    Name out{};
    if (!windowServices || !windowServices->GetModel() || !isChannel(ch)) return out;
    const std::uint8_t* p = windowServices->GetChannelName(ch);
    if (!p) return out;
    const auto end = std::find(p, p + out.size(), std::uint8_t(0));
    std::copy(p, end, out.begin());
    return out;
}

void rename(int ch, const Name& name) {
    if (!windowServices || !windowServices->GetModel() || !isChannel(ch)) return;
    windowServices->SetChannelName(ch, name);
}

} // namespace ChannelNames
