/*
 * Sets a panel-lock code on top of LockCodeDialog. Each showing offers the default code that
 * PanelLock takes from QSettings. OK checks that the link is online and that the code converts to
 * password bytes, then queues the lock and a disconnect. tmClose, one PanelLock::TimerMs later,
 * starts the services' disconnect and accepts. Cancel and a link end reject the dialog; a link end
 * also stops tmClose.
 */
#include "dialogs/TfmLockSetup.h"

#include "device/McsCommands.h"
#include "dialogs/PanelLock.h"
#include "dialogs/TfmInformation.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"
#include "platform/Environment.h"
#include "platform/OneShotTimer.h"
#include "platform/TextCodec.h"

#include <QSettings>
#include <QTimer>

TfmLockSetup* fmLockSetup = nullptr;

namespace {
constexpr ControlCaption Captions[] = {{"lblLockPassword", "SID_LOCK_PASSWORD"},
                                       {"btnOK", "SID_EXIT_OK"},
                                       {"btnExit", "SID_EXIT_CANCEL"}};
} // namespace

TfmLockSetup::TfmLockSetup(DialogServices& services, CommandSink& sink, QWidget* parent)
    : LockCodeDialog("fmLockSetup", "SID_LOCK_TITLE", Captions, services, parent),
      services_(services), sink_(sink) {
    btnExit = addButton("btnExit", cancelGeometry(), &TfmLockSetup::btnExitClick);

    tmClose = MakeOneShotTimer(this, "tmClose", PanelLock::TimerMs);
    connect(tmClose, &QTimer::timeout, this, &TfmLockSetup::tmCloseTimer);
}

void TfmLockSetup::FormShow() {
    DialogShell::FormShow();
    offerCode(PanelLock::defaultCode(QSettings()));
}

void TfmLockSetup::RzBmpButton1Click() {
    // A running timer means both commands are already queued; a second OK would queue them again.
    if (tmClose->isActive()) return; // the lock is already on its way
    if (!services_.IsOnline()) {
        // Nothing could reach the processor: say so instead of pretending to lock it.
        accept();
        if (fmInformation) fmInformation->showMessage(services_.Translate("SID_INFO_CON_FIRST"));
        return;
    }
    const auto code = TextCodec::passwordBytes(edName->text());
    if (!code) {
        // The box takes printable ASCII only, so what is wrong is the length: say the rule.
        if (fmInformation)
            fmInformation->showMessage(services_.Translate("SID_INFO_LOCK_CODE_SIZE"), this);
        edName->setFocus();
        edName->selectAll();
        return;
    }
    sink_.SendCommand(CM_MCS_SET_LOCK(sink_.GetDeviceId(), code->data()), Send::AlwaysQueue,
                      Send::WireFrame);
    // The disconnect is queued after the lock, in the same queue.
    sink_.SendCommand(CM_MCS_CMD(sink_.GetDeviceId(), Mcs::MCS_DISCONNECT), Send::AlwaysQueue,
                      Send::WireFrame);
    // The services' disconnect starts only when tmClose fires; until then further OK clicks are
    // ignored.
    EnableTimer(tmClose);
}

void TfmLockSetup::btnExitClick() {
    reject();
}

void TfmLockSetup::tmCloseTimer() {
    tmClose->stop();
    services_.StartDisconnect();
    accept();
}

void TfmLockSetup::LinkEnded() {
    // Stopped first so that a lock already sent starts no disconnect once its link has ended;
    // reject runs only if the window is shown.
    tmClose->stop();
    if (isVisible()) reject();
}
