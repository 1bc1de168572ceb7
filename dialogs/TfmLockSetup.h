#pragma once
#include "device/CommandSink.h"
#include "dialogs/LockCodeDialog.h"
#include "services/DialogServices.h"

class QTimer;

// Sets the panel-lock password of the processor, then drops the connection so that the lock
// takes effect at the next connect. Opened modally from Setting/Lock.
class TfmLockSetup : public LockCodeDialog {
    Q_OBJECT
public:
    explicit TfmLockSetup(DialogServices& services, CommandSink& sink, QWidget* parent = nullptr);

    BitmapButton* btnExit;
    QTimer* tmClose; // 100 ms after the lock was sent: start the disconnect, close

    // Captions; the code box gets the default code, focused and selected.
    void FormShow() override;
    // OK: sends the code and a disconnect. Offline it says so and sends nothing; a code that
    // is not 4 printable ASCII characters is refused and the box selected again.
    void RzBmpButton1Click() override;
    void btnExitClick();
    void tmCloseTimer();
    // The link whose processor it locks has ended: it closes as cancelled, and a lock already
    // sent starts no disconnect of a link opened later.
    void LinkEnded();

private:
    DialogServices& services_;
    CommandSink& sink_;
};

extern TfmLockSetup* fmLockSetup;
