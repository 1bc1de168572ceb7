// The window's side of the links: the scan dialog's link services, the Online/Offline button,
// the connected state on screen and the timers that end a link.
#include "app/TfmMain.h"
#include "device/Constants.h"
#include "device/McsCommands.h"
#include "device/links/NetDiscovery.h"
#include "dialogs/TfmExit.h"
#include "dialogs/TfmLockPassWord.h"
#include "dialogs/TfmLockSetup.h"
#include "dialogs/TfmNetwork.h"
#include "dialogs/TfmProcess.h"
#include "platform/BitmapButton.h"
#include "platform/Environment.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTimer>

#include <utility>

bool TfmMain::OpenComLink() {
    const QString name = session_->ComPortName();
    return session_->OpenComLink(fmNetwork ? fmNetwork->PortPath(name) : QString());
}

bool TfmMain::OpenUsbLink() {
    return session_->OpenUsbLink();
}

bool TfmMain::OpenNetLink() {
    return session_->OpenNetLink();
}

void TfmMain::CloseLink() {
    session_->CloseLinks();
    closeLinkWindows();
    if (!fmNetwork || !fmNetwork->WasConnected()) return;
    // The scan that connected this link is over: what it left running (the attempt's
    // watchdog, the judgement of its success) must not step it on to its next port.
    fmNetwork->EndScan();
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    session_->GoOffline();
    RecheckHidDevice();
    menuItem("Connected")->setText(Translate("SID_CONNECT"));
    button("rzbMenuLink")->setCaption(Translate("SID_OFFLINE"));
    setWindowTitle(QString::fromLatin1(ProductTitle) + " " + VersionText);
    EnableLinkButton();
    button("rzbMenuLink")->setDown(false);
    button("rzbIpScan")->setEnabled(true);
    setEnabled(true);
    session_->StopMeters();
    label("lbLinkPort")->clear();
}

void TfmMain::RecheckHidDevice() {
    session_->RecheckHidDevice();
}

void TfmMain::ActivateClientSocket() {
    session_->ActivateClientSocket();
}

bool TfmMain::HasHidDevice() const {
    return session_->HasHidDevice();
}

QString TfmMain::GetHidOpenError() const {
    return session_->HidOpenError();
}

void TfmMain::SetComPortName(const QString& name) {
    session_->SetComPortName(name);
}

void TfmMain::EnableLinkButton() {
    button("rzbMenuLink")->setEnabled(true);
    menuItem("Connect")->setEnabled(true);
}

void TfmMain::ShowOnlineState() {
    button("rzbMenuLink")->setCaption(Translate("SID_ONLINE"));
    menuItem("Connected")->setText(Translate("SID_DISCONNECT"));
    QString port;
    const DeviceSession& s = *session_;
    switch (s.OpenLinkKind()) {
    case DeviceSession::LinkKind::Com:
        port = s.ComPortName();
        break;
    case DeviceSession::LinkKind::Usb:
        port = "USB";
        break;
    case DeviceSession::LinkKind::Net:
        port = "IP : " + NetDiscovery::dotted(s.DeviceIp());
        break;
    case DeviceSession::LinkKind::None:
        break;
    }
    label("lbLinkPort")->setText("Connected Port => " + port);
    button("rzbMenuLink")->setDown(true);
}

void TfmMain::rzbMenuLinkClick() {
    auto* link = button("rzbMenuLink");
    link->setEnabled(false);
    menuItem("Connect")->setEnabled(false);
    link->setDown(false);
    if (session_->IsConnected()) {
        // The drain carries what the link holds and then MCS_DISCONNECT; the link closes as
        // soon as it has.
        menuItem("Connected")->setText(Translate("SID_CONNECT"));
        const QString unsettled = drainLink();
        CloseLink();
        tellUnsettledAtClose(unsettled);
        if (fmNetwork) fmNetwork->LinkBroken();
        return;
    }
    if (!fmNetwork) return;
    fmNetwork->btnOKClick();
    menuItem("Connected")->setText(Translate("SID_DISCONNECT"));
    runScanDialog();
}

void TfmMain::runScanDialog() {
    if (!fmNetwork || fmNetwork->isVisible()) return;
    if (scanDialogRunning_) {
        // Closed, but its run has not returned yet: it runs once more when it has.
        scanDialogAgain_ = true;
        return;
    }
    scanDialogRunning_ = true;
    do {
        scanDialogAgain_ = false;
        Environment::get().runModal(*fmNetwork);
    } while (scanDialogAgain_);
    scanDialogRunning_ = false;
}

void TfmMain::StartDisconnect() {
    if (!tmDisconnect->isActive()) disconnectGeneration_ = session_->OpenLinkGeneration();
    EnableTimer(tmDisconnect);
}

void TfmMain::tmDisconnectTimer() {
    tmDisconnect->stop();
    // Only the link it was started for: not one that ended since, nor one opened after.
    if (!session_->HasOpenLink() || session_->OpenLinkGeneration() != disconnectGeneration_) return;
    CloseLink();
    if (fmNetwork) fmNetwork->LinkBroken();
}

void TfmMain::tmLinkBrokenTimer() {
    tmLinkBroken->stop();
    OnLinkBroken(linkBrokenGeneration_);
}

void TfmMain::OnLinkBroken(std::uint64_t generation) {
    // A link ends once: whatever path ended it first told the user.
    if (generation == 0 || generation != session_->OpenLinkGeneration()) return;
    if (session_->IsClosingLink()) return; // the drain reports this link's end itself
    // Asked before the link closes: what it ends with unsettled goes with it.
    UnsettledChanges unsettled = session_->Unsettled();
    CloseLink();
    if (!fmNetwork) return;
    fmNetwork->SetScanPosition(0);
    fmNetwork->LinkBroken(std::move(unsettled));
    showLinkEndReport();
}

void TfmMain::showLinkEndReport() {
    // The exit question keeps the keyboard: its Return still quits. The report waits for its
    // Cancel. The password prompt, closed with its link, returns from its run first.
    if ((fmExit && fmExit->isVisible()) || unlockPromptRuns_) {
        linkBrokenWaiting_ = true;
        return;
    }
    linkBrokenWaiting_ = false;
    runScanDialog();
}

void TfmMain::ExitQuestionCancelled() {
    if (linkBrokenWaiting_) showLinkEndReport();
}

void TfmMain::closeLinkWindows() {
    if (fmLockPassWord) fmLockPassWord->LinkEnded();
    if (fmLockSetup) fmLockSetup->LinkEnded();
}

void TfmMain::tmComScanTimer() {
    tmComScan->stop();
    // A reply naming another unit fails a scan's attempt. Once the attempt's processor was
    // identified the link is connected, whether or not the dialog still shows its success: such
    // a reply is ignored there (a chain waiting on it asks again).
    if (!fmNetwork || !fmNetwork->isVisible() || session_->IsConnected()) return;
    for (int dropped = session_->DropScanAttemptLinks(); dropped > 0; --dropped)
        fmNetwork->ConnectResult(0);
}

void TfmMain::CloseProgressWindow() {
    if (fmProcess && fmProcess->isVisible()) fmProcess->close();
}
