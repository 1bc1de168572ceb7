#include "dialogs/ChannelNames.h"

#include "device/ChannelLayout.h"
#include "device/LUnitControl.h"
#include "device/WindowServices.h"

#include <algorithm>

namespace ChannelNames {

namespace {

bool valid(int ch) {
    return ch >= 0 && ch < Channels;
}

} // namespace

QString channelText(int ch) {
    return ChannelLayout::controlName("In", "Out", ch);
}

Name current(int ch) {
    Name out{};
    if (!windowServices || !windowServices->GetModel() || !valid(ch)) return out;
    const std::uint8_t* p = windowServices->GetChannelName(ch);
    if (!p) return out;
    const auto end = std::find(p, p + out.size(), std::uint8_t(0));
    std::copy(p, end, out.begin());
    return out;
}

void rename(int ch, const Name& name) {
    if (!windowServices || !windowServices->GetModel() || !valid(ch)) return;
    windowServices->SetChannelName(ch, name);
}

} // namespace ChannelNames
