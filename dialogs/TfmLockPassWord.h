#pragma once
#include "device/CommandSink.h"
#include "dialogs/LockCodeDialog.h"
#include "services/DialogServices.h"

#include <cstdint>

class QTimer;

// Asks for the panel-lock password while connecting to a locked processor. The right
// password lets the connect sequence go on; Cancel, closing the window or a time-out drops
// the connection.
class TfmLockPassWord : public LockCodeDialog {
    Q_OBJECT
public:
    explicit TfmLockPassWord(DialogServices& services, CommandSink& sink,
                             QWidget* parent = nullptr);

    BitmapButton* bnCancel;
    QTimer* tmCheck; // 100 ms: one poll of the verdict
    QTimer* tmCmd;   // 100 ms after the password was accepted: go on with the read, close

    std::uint8_t ReplyState = 255; // verdict on the last password: 255 waiting, 0 wrong, 1 right
    std::int8_t PollCount = 0;     // polls since OK

    // The processor's verdict on the password (reply 45).
    void SetReplyState(std::uint8_t state);

    void FormShow() override;
    // OK: sends the password and starts polling for the verdict. A code that is not 4
    // printable ASCII characters cannot be right: it is refused as a wrong one, unsent.
    void RzBmpButton1Click() override;
    void tmCheckTimer();
    void tmCmdTimer();
    void bnCancelClick();
    // Escape and the close box cancel as the Cancel button does.
    void reject() override;
    // The link it asks about has ended: the prompt closes with any box it shows, sending
    // nothing, and what such a box's answer would have done next is dropped, so it never acts
    // on a link opened later.
    void LinkEnded();

private:
    // Shows a box over the prompt; false when the prompt's link ended while it was open.
    bool tell(const QString& message);
    void askAgain(const QString& message);
    bool closing_ = false;
    int asking_ = 0; // counts the prompt's showings and link ends: what a box's answer belongs to

    DialogServices& services_;
    CommandSink& sink_;
};

extern TfmLockPassWord* fmLockPassWord;
