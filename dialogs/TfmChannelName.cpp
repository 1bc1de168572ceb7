#include "dialogs/TfmChannelName.h"

#include "platform/BitmapButton.h"

#include <QLabel>
#include <QLineEdit>

TfmChannelName* fmChannelName = nullptr;

namespace {
constexpr int FormWidth = 300;  // px, client area
constexpr int FormHeight = 160; // px
constexpr int NameChars = 8;    // a channel name's length on the processor
constexpr ControlCaption Captions[] = {
    {"lbChannelName", "SID_CH_NAME"}, {"btnOK", "SID_EXIT_OK"}, {"bnCancel", "SID_EXIT_CANCEL"}};
} // namespace

TfmChannelName::TfmChannelName(QWidget* parent)
    : DialogShell("fmChannelName", QSize(FormWidth, FormHeight), "SID_CH_NAME", Captions, parent) {
    lbChannelName = new QLabel(this);
    lbChannelName->setObjectName("lbChannelName");
    lbChannelName->setGeometry(20, 16, FormWidth - 40, 22);
    lbChannel = new QLabel(this);
    lbChannel->setObjectName("lbChannel");
    lbChannel->setGeometry(20, 56, 70, 24);
    edName = new QLineEdit(this);
    edName->setObjectName("edName");
    edName->setGeometry(96, 56, 150, 24);
    edName->setMaxLength(NameChars);
    btnOK = addButton("btnOK", QRect(40, FormHeight - 46, 90, 30), &TfmChannelName::btnOKClick);
    bnCancel = addButton("bnCancel", QRect(FormWidth - 130, FormHeight - 46, 90, 30), &TfmChannelName::bnCancelClick);
    SetChannel(0);
}

void TfmChannelName::SetChannel(int channel) {
    Channel = channel;
    if (channel == 0 || channel == 1)
        lbChannel->setText(QString("In") + QChar('A' + channel) + " :");
    else if (channel >= 2 && channel <= 7)
        lbChannel->setText(QString("Out") + QChar('1' + channel - 2) + " :");
    else
        lbChannel->clear();
}

// Storing the name arrives with the channel-name work; OK closes for now.
void TfmChannelName::btnOKClick() { accept(); }

void TfmChannelName::bnCancelClick() { reject(); }
