#include "dialogs/ChannelNames.h"

#include "app/BlockDiagram.h"
#include "app/TfmMain.h"
#include "device/LUnitControl.h"

#include <algorithm>

namespace ChannelNames {

namespace {

bool valid(int ch) {
    return ch >= 0 && ch < Channels;
}

} // namespace

QString channelText(int ch) {
    return BlockDiagram::channelName("In", "Out", ch);
}

Name current(int ch) {
    Name out{};
    if (!fmMain || !fmMain->Model || !valid(ch)) return out;
    const std::uint8_t* p = fmMain->GetChannelName(ch);
    if (!p) return out;
    const auto end = std::find(p, p + out.size(), std::uint8_t(0));
    std::copy(p, end, out.begin());
    return out;
}

void rename(int ch, const Name& name) {
    if (!fmMain || !fmMain->Model || !valid(ch)) return;
    fmMain->SetChannelName(ch, name);
}

} // namespace ChannelNames
