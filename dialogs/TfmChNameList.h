#pragma once
#include "dialogs/DialogShell.h"

// Shows and renames all eight channels at once. Opened modally from Setting/Channel Name.
class TfmChNameList : public DialogShell {
    Q_OBJECT
public:
    explicit TfmChNameList(QWidget* parent = nullptr);

    BitmapButton* btnOK;
    BitmapButton* btnCancel;

    void btnOKClick();
    void btnCancelClick();
};

extern TfmChNameList* fmChNameList;
