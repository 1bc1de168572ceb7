#include "dialogs/TfmLockSetup.h"

#include "device/McsCommands.h"
#include "device/WindowServices.h"
#include "dialogs/DialogText.h"
#include "dialogs/PanelLock.h"
#include "dialogs/TfmInformation.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"
#include "platform/Environment.h"
#include "platform/OneShotTimer.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QSettings>
#include <QTimer>

TfmLockSetup* fmLockSetup = nullptr;

namespace {
constexpr ControlCaption Captions[] = {{"lblLockPassword", "SID_LOCK_PASSWORD"},
                                       {"btnOK", "SID_EXIT_OK"},
                                       {"btnExit", "SID_EXIT_CANCEL"}};
} // namespace

TfmLockSetup::TfmLockSetup(QWidget* parent)
    : LockCodeDialog("fmLockSetup", "SID_LOCK_TITLE", Captions, parent) {
    btnExit = addButton("btnExit", cancelGeometry(), &TfmLockSetup::btnExitClick);

    tmClose = MakeOneShotTimer(this, "tmClose", PanelLock::TimerMs);
    connect(tmClose, &QTimer::timeout, this, &TfmLockSetup::tmCloseTimer);
}

void TfmLockSetup::FormShow() {
    DialogShell::FormShow();
    offerCode(PanelLock::defaultCode(QSettings()));
}

void TfmLockSetup::RzBmpButton1Click() {
    if (tmClose->isActive()) return; // the lock is already on its way
    if (!windowServices || !windowServices->IsOnline()) {
        // Nothing could reach the processor: say so instead of pretending to lock it.
        accept();
        if (fmInformation) fmInformation->showMessage(DialogText("SID_INFO_CON_FIRST"));
        return;
    }
    const auto code = TextCodec::passwordBytes(edName->text());
    if (!code) {
        QApplication::beep();
        edName->setFocus();
        edName->selectAll();
        return;
    }
    windowServices->SendCommand(CM_MCS_SET_LOCK(windowServices->GetDeviceId(), code->data()),
                                Send::AlwaysQueue, Send::WireFrame);
    windowServices->SendCommand(CM_MCS_CMD(windowServices->GetDeviceId(), Mcs::MCS_DISCONNECT),
                                Send::AlwaysQueue, Send::WireFrame);
    EnableTimer(tmClose);
}

void TfmLockSetup::btnExitClick() {
    reject();
}

void TfmLockSetup::tmCloseTimer() {
    tmClose->stop();
    if (windowServices) windowServices->StartDisconnect();
    accept();
}
