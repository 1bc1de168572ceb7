#include "dialogs/ChannelNames.h"

#include "app/TfmMain.h"
#include "device/LUnitControl.h"


#include <algorithm>

namespace ChannelNames {

namespace {

constexpr int Inputs = 2;

bool valid(int ch) { return ch >= 0 && ch < Channels; }

} // namespace

QString channelText(int ch) {
    if (!valid(ch)) return {};
    return ch < Inputs ? QString("In") + QChar('A' + ch) : QString("Out") + QChar('1' + ch - Inputs);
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
