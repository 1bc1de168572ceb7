#pragma once
#include "dialogs/DialogShell.h"

class QLabel;

// Asks for the panel-lock password while connecting to a locked processor.
class TfmLockPassWord : public DialogShell {
    Q_OBJECT
public:
    explicit TfmLockPassWord(QWidget* parent = nullptr);

    QLabel* lblLockPassword;
    BitmapButton* btnOK;
    BitmapButton* bnCancel;

    void btnOKClick();
    void bnCancelClick();
};

extern TfmLockPassWord* fmLockPassWord;
