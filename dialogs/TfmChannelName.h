#pragma once
#include "dialogs/DialogShell.h"
#include "platform/EditBox.h"
#include "services/DialogServices.h"

class QLabel;

// Renames one channel; opened modally by a channel-name label of the block diagram.
class TfmChannelName : public DialogShell {
    Q_OBJECT
public:
    explicit TfmChannelName(DialogServices& services, QWidget* parent = nullptr);

    int Channel = 0; // the channel being named, 0..7

    QLabel* lbChannelName;
    QLabel* lbChannel;
    EditBox* edName;
    BitmapButton* btnOK;
    BitmapButton* bnCancel;

    // Sets the channel and its label: "InA :", "InB :", "Out1 :" .. "Out6 :".
    void SetChannel(int channel);
    // Puts a name into the box without its trailing blanks and carriage returns.
    void SetNameText(const QString& name);

    void FormShow() override;
    // The box enabled, focused and selected.
    void FormActivate();
    void edNameKeyDown(int key);
    // Cuts the name to 8 bytes, closes, and renames the channel (even with an unchanged name).
    void btnOKClick();
    void bnCancelClick();

protected:
    bool event(QEvent* e) override;

private:
    DialogServices& services_;
};

extern TfmChannelName* fmChannelName;
