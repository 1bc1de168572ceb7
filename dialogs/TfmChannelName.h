#pragma once
#include "dialogs/DialogShell.h"

class QLabel;
class QLineEdit;

// Renames one channel; opened modally by a channel-name label of the block diagram.
class TfmChannelName : public DialogShell {
    Q_OBJECT
public:
    explicit TfmChannelName(QWidget* parent = nullptr);

    int Channel = 0; // the channel being named, 0..7

    QLabel* lbChannelName;
    QLabel* lbChannel;
    QLineEdit* edName;
    BitmapButton* btnOK;
    BitmapButton* bnCancel;

    // Sets the channel and its label: "InA :", "InB :", "Out1 :" .. "Out6 :".
    void SetChannel(int channel);
    void btnOKClick();
    void bnCancelClick();
};

extern TfmChannelName* fmChannelName;
