#include "dialogs/ChannelNames.h"

#include "app/TfmMain.h"
#include "device/LUnitControl.h"

#include <QLabel>

#include <algorithm>

namespace ChannelNames {

namespace {

constexpr int Inputs = 2;

// The diagram's label of ch, when the main window has one.
QLabel* diagramLabel(TfmMain& main, int ch) {
    const QString name = ch < Inputs ? QString("lbMatrixChNameIn") + QChar('A' + ch)
                                     : QString("lbMatrixChNameOut") + QChar('1' + ch - Inputs);
    return main.findChild<QLabel*>(name);
}

// The main window's own channel-name services when it has them; otherwise the diagram's
// label and the model directly, which is what those services do.
template <class Main> void renameThrough(Main& main, int ch, const Name& name) {
    if constexpr (requires { main.SetChannelName(ch, name.data()); }) {
        main.SetChannelName(ch, name.data());
    } else {
        if (QLabel* label = diagramLabel(main, ch)) label->setText(TextCodec::nameFromBytes(name));
        main.Model->SetChannelName(ch, name);
    }
}

template <class Main> const std::uint8_t* nameThrough(Main& main, int ch) {
    if constexpr (requires { main.GetChannelName(ch); })
        return main.GetChannelName(ch);
    else
        return main.Model->GetChannelName(ch);
}

bool valid(int ch) { return ch >= 0 && ch < Channels; }

} // namespace

QString channelText(int ch) {
    if (!valid(ch)) return {};
    return ch < Inputs ? QString("In") + QChar('A' + ch) : QString("Out") + QChar('1' + ch - Inputs);
}

Name current(int ch) {
    Name out{};
    if (!fmMain || !fmMain->Model || !valid(ch)) return out;
    const std::uint8_t* p = nameThrough(*fmMain, ch);
    if (!p) return out;
    const auto end = std::find(p, p + out.size(), std::uint8_t(0));
    std::copy(p, end, out.begin());
    return out;
}

void rename(int ch, const Name& name) {
    if (!fmMain || !fmMain->Model || !valid(ch)) return;
    renameThrough(*fmMain, ch, name);
}

} // namespace ChannelNames
