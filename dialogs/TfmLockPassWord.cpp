/*
 * Asks for the panel-lock password on top of LockCodeDialog. OK turns the box's text into password
 * bytes and sends them, then tmCheck polls ReplyState, which SetReplyState fills from the
 * processor's reply, until PanelLock::pollStep decides. On acceptance tmCmd requests the preset
 * flags and accepts the dialog. Cancel, Escape, the close box and a time-out send a disconnect and
 * start the services' disconnect. asking_ lets a message box's answer find out whether the prompt
 * was shown again or its link ended while the box was open, and closing_ stops a second cancel.
 */
#include "dialogs/TfmLockPassWord.h"

#include "device/McsCommands.h"
#include "dialogs/PanelLock.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"
#include "platform/Environment.h"
#include "platform/OneShotTimer.h"
#include "platform/TextCodec.h"

#include <QTimer>

TfmLockPassWord* fmLockPassWord = nullptr;

namespace {
constexpr const char* HiddenCode = "****";
constexpr const char* PasswordError = "Password Error!!";
constexpr const char* CheckTimeOut = "Check Time Out!";
constexpr ControlCaption Captions[] = {{"lblLockPassword", "SID_UNLOCK_PASSWORD"},
                                       {"btnOK", "SID_EXIT_OK"},
                                       {"bnCancel", "SID_EXIT_CANCEL"}};

} // namespace

TfmLockPassWord::TfmLockPassWord(DialogServices& services, CommandSink& sink, QWidget* parent)
    : LockCodeDialog("fmLockPassWord", "SID_UNLOCK_TITLE", Captions, services, parent),
      services_(services), sink_(sink) {
    bnCancel = addButton("bnCancel", cancelGeometry(), &TfmLockPassWord::bnCancelClick);

    tmCheck = MakeOneShotTimer(this, "tmCheck", PanelLock::TimerMs);
    connect(tmCheck, &QTimer::timeout, this, &TfmLockPassWord::tmCheckTimer);
    tmCmd = MakeOneShotTimer(this, "tmCmd", PanelLock::TimerMs);
    connect(tmCmd, &QTimer::timeout, this, &TfmLockPassWord::tmCmdTimer);
}

void TfmLockPassWord::SetReplyState(std::uint8_t state) {
    ReplyState = state;
}

void TfmLockPassWord::FormShow() {
    DialogShell::FormShow();
    // Counting each showing makes a box left over from an earlier showing see a changed count.
    ++asking_;
    // Reset so that Cancel acts again on this showing.
    closing_ = false;
    offerCode(HiddenCode);
}

void TfmLockPassWord::RzBmpButton1Click() {
    // A running tmCmd means the password was accepted; a second OK would send it again.
    if (tmCmd->isActive()) return; // already accepted
    const auto code = TextCodec::passwordBytes(edName->text());
    // A code that cannot be sent takes the same path as a wrong one: the message, then the hidden
    // code offered again.
    if (!code) {
        askAgain(PasswordError);
        return;
    }
    sink_.SendCommand(CM_MCS_PASS_SUBMIT(sink_.GetDeviceId(), 0, code->data()), Send::AlwaysQueue,
                      Send::WireFrame);
    // Both are reset before the first poll, so pollStep counts from zero and waits for a verdict
    // on this submission.
    PollCount = 0;
    ReplyState = PanelLock::Waiting;
    EnableTimer(tmCheck);
}

void TfmLockPassWord::tmCheckTimer() {
    ++PollCount;
    // Each branch restarts only the timer it needs; Stop leaves polling ended.
    tmCheck->stop();
    switch (PanelLock::pollStep(ReplyState, PollCount)) {
    case PanelLock::PollStep::Accept:
        EnableTimer(tmCmd);
        break;
    case PanelLock::PollStep::Refuse:
        askAgain(PasswordError);
        break;
    case PanelLock::PollStep::TimeOut:
        // Cancel follows only if the prompt was neither shown again nor had its link end while the
        // box was open.
        if (tell(CheckTimeOut)) bnCancelClick();
        break;
    case PanelLock::PollStep::Again:
        EnableTimer(tmCheck);
        break;
    case PanelLock::PollStep::Stop:
        break;
    }
}

void TfmLockPassWord::tmCmdTimer() {
    tmCmd->stop();
    sink_.SendCommand(CM_MCS_CMD(sink_.GetDeviceId(), Mcs::MCS_GET_PRESET_FLAGS),
                      Send::ReplaceWaiting, Send::WireFrame);
    // Set before accept so that a later cancel cannot send a disconnect during the read that goes
    // on.
    closing_ = true;
    accept();
}

void TfmLockPassWord::bnCancelClick() {
    // A cancel arriving after the prompt is already closing sends no second disconnect.
    if (closing_) return;
    closing_ = true;
    tmCheck->stop();
    tmCmd->stop();
    sink_.SendCommand(CM_MCS_CMD(sink_.GetDeviceId(), Mcs::MCS_DISCONNECT), Send::AlwaysQueue,
                      Send::WireFrame);
    services_.StartDisconnect();
    DialogShell::reject();
}

void TfmLockPassWord::reject() {
    // When the prompt is hidden there is no connect to cancel, so it closes without sending a
    // disconnect.
    if (isVisible())
        bnCancelClick();
    else
        DialogShell::reject();
}

void TfmLockPassWord::LinkEnded() {
    // The count changes, so a box now open reports false from tell and its answer runs nothing;
    // closing_ keeps any later cancel from sending a disconnect.
    ++asking_;
    closing_ = true;
    tmCheck->stop();
    tmCmd->stop();
    // The boxes the prompt shows are its children (the environment's message boxes).
    for (QDialog* box : findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
        if (box->isVisible()) box->reject();
    if (isVisible()) DialogShell::reject();
}

bool TfmLockPassWord::tell(const QString& message) {
    // The count is read before the box runs, because LinkEnded or a new showing can change asking_
    // while the box is open.
    const int asking = asking_;
    Environment::get().showMessage(this, windowTitle(), message);
    return asking == asking_;
}

void TfmLockPassWord::askAgain(const QString& message) {
    if (tell(message)) offerCode(HiddenCode);
}
