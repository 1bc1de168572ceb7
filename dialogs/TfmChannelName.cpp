/*
 * Renames a single channel. SetChannel picks the channel and sets its label, and SetNameText fills
 * the box. Each activation focuses the box and selects its text, so typing replaces the name.
 * Enter in the box or OK converts the text to name bytes, shows the stored form, accepts and then
 * renames; Cancel rejects.
 */
#include "dialogs/TfmChannelName.h"

#include "device/ChannelLayout.h"
#include "dialogs/ChannelNames.h"
#include "dialogs/NameBox.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"
#include "platform/TextCodec.h"

#include <QEvent>
#include <QLabel>

TfmChannelName* fmChannelName = nullptr;

namespace {
constexpr int FormWidth = 300;  // px, client area
constexpr int FormHeight = 160; // px
constexpr ControlCaption Captions[] = {
    {"lbChannelName", "SID_CH_NAME"}, {"btnOK", "SID_EXIT_OK"}, {"bnCancel", "SID_EXIT_CANCEL"}};
} // namespace

TfmChannelName::TfmChannelName(DialogServices& services, QWidget* parent)
    : DialogShell("fmChannelName", QSize(FormWidth, FormHeight), "SID_CH_NAME", Captions, services,
                  parent),
      services_(services) {
    lbChannelName = new QLabel(this);
    lbChannelName->setObjectName("lbChannelName");
    lbChannelName->setGeometry(20, 16, FormWidth - 40, 22);
    lbChannel = new QLabel(this);
    lbChannel->setObjectName("lbChannel");
    lbChannel->setGeometry(20, 56, 70, 24);
    edName = new EditBox(this);
    edName->setObjectName("edName");
    edName->setGeometry(96, 56, 150, 24);
    NameBox::limit(*edName, TextCodec::ChannelNameSize, services_);
    // The keyDown signal also carries modifiers, which are ignored here; only the key code reaches
    // edNameKeyDown.
    connect(edName, &EditBox::keyDown, this,
            [this](int key, Qt::KeyboardModifiers) { edNameKeyDown(key); });
    btnOK = addButton("btnOK", QRect(40, FormHeight - 46, 90, 30), &TfmChannelName::btnOKClick);
    bnCancel = addButton("bnCancel", QRect(FormWidth - 130, FormHeight - 46, 90, 30),
                         &TfmChannelName::bnCancelClick);
    // Starts on channel 0, so lbChannel has a caption before any caller sets a channel.
    SetChannel(0);
}

void TfmChannelName::SetChannel(int channel) {
    Channel = channel;
    const QString text = ChannelLayout::channelName(channel);
    // An empty channel name leaves the label empty instead of showing a lone " :".
    lbChannel->setText(text.isEmpty() ? QString() : text + " :");
}

void TfmChannelName::SetNameText(const QString& name) {
    QString text = name;
    // Strips from the end only: "Out1 \r" becomes "Out1", while leading blanks stay.
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\r'))
        text.chop(1);
    edName->setText(text);
}

void TfmChannelName::FormShow() {
    DialogShell::FormShow();
    FormActivate();
}

void TfmChannelName::FormActivate() {
    edName->setEnabled(true);
    edName->setFocus();
    edName->selectAll();
}

bool TfmChannelName::event(QEvent* e) {
    // Each reactivation of the window refocuses the box and reselects its text; the event still
    // goes on to DialogShell afterwards.
    if (e->type() == QEvent::WindowActivate) FormActivate();
    return DialogShell::event(e);
}

void TfmChannelName::edNameKeyDown(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) btnOKClick();
}

void TfmChannelName::btnOKClick() {
    const ChannelNames::Name name = TextCodec::channelNameBytes(edName->text());
    edName->setText(TextCodec::nameFromBytes(name));
    // accept() comes before the rename, and the rename runs whether or not the name changed.
    accept();
    ChannelNames::rename(services_, Channel, name);
}

void TfmChannelName::bnCancelClick() {
    reject();
}
