#pragma once
#include "dialogs/DialogShell.h"
#include "platform/EditBox.h"
#include "services/DialogServices.h"
#include "services/NullCommandSink.h"

class QLabel;
class QTimer;

// Sets the panel-lock password of the processor, then drops the connection so that the lock
// takes effect at the next connect. Opened modally from Setting/Lock.
class TfmLockSetup : public DialogShell {
    Q_OBJECT
public:
    explicit TfmLockSetup(DialogServices& services = DialogServices::none(),
                          CommandSink& sink = NullCommandSink::instance(),
                          QWidget* parent = nullptr);

    QLabel* lblLockPassword;
    EditBox* edName;
    BitmapButton* btnOK;
    BitmapButton* btnExit;
    QTimer* tmClose; // 100 ms after the lock was sent: start the disconnect, close

    // Captions; the code box gets the default code, focused and selected.
    void FormShow() override;
    void edNameKeyDown(int key);
    // OK: sends the code and a disconnect. Offline it says so and sends nothing; a code that
    // is not 4 printable ASCII characters is refused and the box selected again.
    void RzBmpButton1Click();
    void btnExitClick();
    void tmCloseTimer();

private:
    DialogServices& services_;
    CommandSink& sink_;
};

extern TfmLockSetup* fmLockSetup;
