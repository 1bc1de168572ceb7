#pragma once
#include "dialogs/DialogShell.h"

// Copies every setting of one channel to another channel of the same side. Opened modally
// from the Copy button; stays open after a copy.
class TfmCopy : public DialogShell {
    Q_OBJECT
public:
    explicit TfmCopy(QWidget* parent = nullptr);

    BitmapButton* bnExit;

    void bnExitClick();
};

extern TfmCopy* fmCopy;
