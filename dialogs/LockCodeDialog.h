#pragma once
#include "dialogs/DialogShell.h"
#include "platform/EditBox.h"

#include <span>

class QLabel;

// What the two lock dialogs share: their size, the caption over the code box, the code box
// (Enter in it presses OK) and the OK button. Each dialog adds its cancel button and what
// OK does.
class LockCodeDialog : public DialogShell {
    Q_OBJECT
public:
    QLabel* lblLockPassword;
    EditBox* edName;
    BitmapButton* btnOK;

    // Enter in the code box presses OK.
    void edNameKeyDown(int key);
    virtual void RzBmpButton1Click() = 0;

protected:
    LockCodeDialog(const char* objectName, const char* captionKey,
                   std::span<const ControlCaption> captions, const Translator& texts,
                   QWidget* parent);

    // Where the cancel button goes: the bottom row, right of OK.
    static QRect cancelGeometry();
    // Shows text in the code box, focused and selected, so that typing replaces it.
    void offerCode(const QString& text);
};
