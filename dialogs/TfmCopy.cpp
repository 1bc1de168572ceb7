/*
 * Copies one channel's settings to another channel on the same side, using two groups: one for
 * inputs and one for outputs. Each group has a source list, a destination list and a Copy button.
 * The lists are filled in channel order, so a list index plus the side's first channel gives the
 * channel number. Each showing resets both groups to their first source and destination. Copy
 * hands the pair to the editor services and leaves the dialog open, while Exit rejects.
 */
#include "dialogs/TfmCopy.h"

#include "device/ChannelLayout.h"
#include "platform/BitmapButton.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

TfmCopy* fmCopy = nullptr;

namespace {
constexpr int FormWidth = 420;      // px, client area
constexpr int FormHeight = 260;     // px
constexpr int FirstSource = 0;      // InA, Out1
constexpr int FirstDestination = 1; // InB, Out2
constexpr ControlCaption Captions[] = {
    {"bnInChCopy", "SID_COPY"}, {"bnOutChCopy", "SID_COPY"}, {"bnExit", "SID_EXIT"}};

// A selection-only channel list.
QComboBox* channelList(QGroupBox* box, const char* name, const QStringList& items, int selected,
                       int left) {
    auto* cb = new QComboBox(box);
    cb->setObjectName(name);
    cb->addItems(items);
    cb->setCurrentIndex(selected);
    cb->setGeometry(left, 28, 110, 26);
    return cb;
}

QGroupBox* copyGroup(QWidget* parent, const char* name, const char* title, int top) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    // Each group spans the form less 16 px on each side, 420 - 32 = 388 px. Its arrow sits between
    // the source list (20..130) and the destination list (172..282).
    box->setGeometry(16, top, FormWidth - 32, 90);
    auto* arrow = new QLabel("=>", box);
    arrow->setGeometry(136, 28, 30, 26);
    arrow->setAlignment(Qt::AlignCenter);
    return box;
}

BitmapButton* copyButton(QGroupBox* box, const char* name) {
    auto* b = new BitmapButton(box);
    b->setObjectName(name);
    b->setGeometry(296, 28, 56, 26);
    return b;
}
} // namespace

TfmCopy::TfmCopy(EditorServices& services, QWidget* parent)
    : DialogShell("fmCopy", QSize(FormWidth, FormHeight), "SID_COPY_TITLE", Captions, services,
                  parent),
      services_(services) {
    gbIn = copyGroup(this, "gbIn", " In ", 10);
    gbOut = copyGroup(this, "gbOut", " Out ", 110);
    QStringList inputs;
    QStringList outputs;
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch)
        (ChannelLayout::isInput(ch) ? inputs : outputs) << ChannelLayout::channelName(ch);
    // Built in reading order, which is the order Tab takes: each group's lists, then its Copy.
    cbInSource = channelList(gbIn, "cbInSource", inputs, FirstSource, 20);
    cbInDestination = channelList(gbIn, "cbInDestination", inputs, FirstDestination, 172);
    bnInChCopy = copyButton(gbIn, "bnInChCopy");
    // Both Copy buttons share bnInChCopyClick; the lambdas supply the tag, 0 for inputs and 1 for
    // outputs.
    connect(bnInChCopy, &BitmapButton::clicked, this, [this] { bnInChCopyClick(0); });

    cbOutSource = channelList(gbOut, "cbOutSource", outputs, FirstSource, 20);
    cbOutDestination = channelList(gbOut, "cbOutDestination", outputs, FirstDestination, 172);
    bnOutChCopy = copyButton(gbOut, "bnOutChCopy");
    connect(bnOutChCopy, &BitmapButton::clicked, this, [this] { bnInChCopyClick(1); });

    bnExit = addButton("bnExit", QRect((FormWidth - 100) / 2, FormHeight - 46, 100, 30),
                       &TfmCopy::bnExitClick);
}

void TfmCopy::FormShow() {
    DialogShell::FormShow();
    for (QComboBox* source : {cbInSource, cbOutSource})
        source->setCurrentIndex(FirstSource);
    for (QComboBox* destination : {cbInDestination, cbOutDestination})
        destination->setCurrentIndex(FirstDestination);
}

void TfmCopy::bnInChCopyClick(int tag) {
    if (tag != 0 && tag != 1) return;
    QComboBox* source = tag == 0 ? cbInSource : cbOutSource;
    QComboBox* destination = tag == 0 ? cbInDestination : cbOutDestination;
    if (source->currentIndex() < 0 || destination->currentIndex() < 0) return; // no channel chosen
    // Example: with tag 1, source index 0 and destination index 1 give channels FirstOutput and
    // FirstOutput + 1.
    const int first = tag == 0 ? 0 : ChannelLayout::FirstOutput;
    services_.CopyChannel(source->currentIndex() + first, destination->currentIndex() + first,
                          true);
}

void TfmCopy::bnExitClick() {
    // Copies already made are kept, since each one went to the services when its button was
    // pressed.
    reject();
}
