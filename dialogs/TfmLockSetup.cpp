#include "dialogs/TfmLockSetup.h"

#include "device/McsCommands.h"
#include "dialogs/DialogText.h"
#include "dialogs/PanelLock.h"
#include "dialogs/PasswordValidator.h"
#include "dialogs/TfmInformation.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"
#include "platform/Environment.h"
#include "platform/OneShotTimer.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QLabel>
#include <QSettings>
#include <QTimer>

TfmLockSetup* fmLockSetup = nullptr;

namespace {
constexpr int FormWidth = 280;  // px, client area
constexpr int FormHeight = 150; // px
constexpr ControlCaption Captions[] = {{"lblLockPassword", "SID_LOCK_PASSWORD"},
                                       {"btnOK", "SID_EXIT_OK"},
                                       {"btnExit", "SID_EXIT_CANCEL"}};
} // namespace

TfmLockSetup::TfmLockSetup(DialogServices& services, CommandSink& sink, QWidget* parent)
    : DialogShell("fmLockSetup", QSize(FormWidth, FormHeight), "SID_LOCK_TITLE", Captions, services,
                  parent),
      services_(services), sink_(sink) {
    lblLockPassword = new QLabel(this);
    lblLockPassword->setObjectName("lblLockPassword");
    lblLockPassword->setGeometry(20, 20, FormWidth - 40, 24);
    edName = CreatePasswordBox(this, QRect(20, 52, FormWidth - 40, 24));
    connect(edName, &EditBox::keyDown, this,
            [this](int key, Qt::KeyboardModifiers) { edNameKeyDown(key); });
    btnOK =
        addButton("btnOK", QRect(30, FormHeight - 46, 90, 30), &TfmLockSetup::RzBmpButton1Click);
    btnExit = addButton("btnExit", QRect(FormWidth - 120, FormHeight - 46, 90, 30),
                        &TfmLockSetup::btnExitClick);

    tmClose = MakeOneShotTimer(this, "tmClose", PanelLock::TimerMs);
    connect(tmClose, &QTimer::timeout, this, &TfmLockSetup::tmCloseTimer);
}

void TfmLockSetup::FormShow() {
    DialogShell::FormShow();
    edName->setText(PanelLock::defaultCode(QSettings()));
    edName->setFocus();
    edName->selectAll();
}

void TfmLockSetup::edNameKeyDown(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) RzBmpButton1Click();
}

void TfmLockSetup::RzBmpButton1Click() {
    if (tmClose->isActive()) return; // the lock is already on its way
    if (!services_.IsOnline()) {
        // Nothing could reach the processor: say so instead of pretending to lock it.
        accept();
        if (fmInformation) fmInformation->showMessage(DialogText(services_, "SID_INFO_CON_FIRST"));
        return;
    }
    const auto code = TextCodec::passwordBytes(edName->text());
    if (!code) {
        QApplication::beep();
        edName->setFocus();
        edName->selectAll();
        return;
    }
    sink_.SendCommand(CM_MCS_SET_LOCK(sink_.GetDeviceId(), code->data()), Send::AlwaysQueue,
                      Send::WireFrame);
    sink_.SendCommand(CM_MCS_CMD(sink_.GetDeviceId(), Mcs::MCS_DISCONNECT), Send::AlwaysQueue,
                      Send::WireFrame);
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
