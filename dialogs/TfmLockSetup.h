#pragma once
#include "dialogs/DialogShell.h"

class QLabel;

// Sets the panel-lock password of the processor. Opened modally from Setting/Lock.
class TfmLockSetup : public DialogShell {
    Q_OBJECT
public:
    explicit TfmLockSetup(QWidget* parent = nullptr);

    QLabel* lblLockPassword;
    BitmapButton* btnOK;
    BitmapButton* btnExit;

    void btnOKClick();
    void btnExitClick();
};

extern TfmLockSetup* fmLockSetup;
