// Opening and closing links, the Online/Offline button and the timers that end a link.
#include "app/TfmMain.h"
#include "device/Constants.h"
#include "device/McsCommands.h"
#include "device/links/LCommProc.h"
#include "device/links/LNetProc.h"
#include "device/links/LUsbProc.h"
#include "dialogs/TfmNetwork.h"
#include "dialogs/TfmProcess.h"
#include "platform/BitmapButton.h"
#include "platform/Environment.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

namespace {
constexpr int ComOpenTimeoutMs = 1000;
constexpr int UsbOpenTimeoutMs = 100;
constexpr int UsbOpenRetries = 3;
constexpr int NetOpenTimeoutMs = 4000;
constexpr int DisconnectDrainMs = 300; // how long a closing link may take to send its last frame
} // namespace

void TfmMain::OpenComLink() {
    Online = 0;
    ComLink.reset();
    ComLink = std::make_unique<LCommProc>(*this);
    const QString path = fmNetwork ? fmNetwork->PortPath(ComPortName) : QString();
    if (path.isEmpty() || !ComLink->Open(path, 115200, 8, 0, 0)) {
        ComLink.reset();
        if (fmNetwork) fmNetwork->LinkBroken();
        return;
    }
    SetLinkTimeout(ComOpenTimeoutMs);
    SetLinkRetries(0);
    Connecting = 1;
    SendCommand(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_CONNECT), Send::AlwaysQueue, Send::WireFrame);
}

void TfmMain::OpenUsbLink() {
    Online = 0;
    UsbLink.reset();
    UsbLink = std::make_unique<LUsbProc>(*this);
    if (!UsbLink->Open()) {
        UsbLink.reset();
        if (fmNetwork) fmNetwork->ConnectResult(0);
        return;
    }
    SetLinkTimeout(UsbOpenTimeoutMs);
    SetLinkRetries(UsbOpenRetries);
    Connecting = 1;
    SendCommand(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_CONNECT), Send::AlwaysQueue, Send::WireFrame);
}

void TfmMain::OpenNetLink() {
    Online = 0;
    NetLink.reset();
    NetLink = std::make_unique<LNetProc>(*this);
    if (!NetLink->Open()) {
        NetLink.reset();
        if (fmNetwork) fmNetwork->ConnectResult(0);
        return;
    }
    ActivateClientSocket();
    SetLinkTimeout(NetOpenTimeoutMs);
    SetLinkRetries(0);
    Connecting = 1;
    SendCommand(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_CONNECT), Send::AlwaysQueue, Send::WireFrame);
}

void TfmMain::closeLinkProcessors() {
    ComLink.reset();
    UsbLink.reset();
    NetLink.reset();
    DeactivateClientSocket();
    Connecting = 0;
    ClearPendingChains();
}

void TfmMain::CloseLink() {
    closeLinkProcessors();
    if (!fmNetwork || !fmNetwork->WasConnected()) return;
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    Online = 0;
    RecheckHidDevice();
    menuItem("Connected")->setText(Translate("SID_CONNECT"));
    button("rzbMenuLink")->setCaption(Translate("SID_OFFLINE"));
    setWindowTitle(QString::fromLatin1(ProductTitle) + " " + VersionText);
    EnableLinkButton();
    button("rzbMenuLink")->setDown(false);
    button("rzbIpScan")->setEnabled(true);
    Connected = 0;
    setEnabled(true);
    StopMeters();
    label("lbLinkPort")->clear();
}

void TfmMain::CloseAllLinks() {
    // Gives a queued MCS_DISCONNECT a moment to reach the wire, then closes.
    QElapsedTimer waited;
    waited.start();
    const int limit = Environment::get().scaleMs(DisconnectDrainMs);
    auto pending = [this] {
        bool busy = false;
        withActiveLink([&](auto& link) {
            busy = link.IsOpen() && (link.IsBusy() || link.QueuedFrames() > 0);
        });
        return busy;
    };
    while (pending() && waited.elapsed() < limit)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    closeLinkProcessors();
}

void TfmMain::EnableLinkButton() {
    button("rzbMenuLink")->setEnabled(true);
    menuItem("Connect")->setEnabled(true);
}

void TfmMain::ShowOnlineState() {
    button("rzbMenuLink")->setCaption(Translate("SID_ONLINE"));
    menuItem("Connected")->setText(Translate("SID_DISCONNECT"));
    QString port;
    if (ComLink)
        port = ComPortName;
    else if (UsbLink)
        port = "USB";
    else if (NetLink)
        port = QString("IP : %1.%2.%3.%4")
                   .arg(DeviceIp & 0xFF)
                   .arg(DeviceIp >> 8 & 0xFF)
                   .arg(DeviceIp >> 16 & 0xFF)
                   .arg(DeviceIp >> 24 & 0xFF);
    label("lbLinkPort")->setText("Connected Port => " + port);
    button("rzbMenuLink")->setDown(true);
}

void TfmMain::rzbMenuLinkClick() {
    auto* link = button("rzbMenuLink");
    link->setEnabled(false);
    menuItem("Connect")->setEnabled(false);
    link->setDown(false);
    if (Connected == 1) {
        SendCommand(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_DISCONNECT), Send::AlwaysQueue,
                    Send::WireFrame);
        menuItem("Connected")->setText(Translate("SID_CONNECT"));
        EnableTimer(tmDisconnect);
        return;
    }
    if (!fmNetwork) return;
    fmNetwork->btnOKClick();
    menuItem("Connected")->setText(Translate("SID_DISCONNECT"));
    Environment::get().runModal(*fmNetwork);
}

void TfmMain::StartDisconnect() {
    EnableTimer(tmDisconnect);
}

void TfmMain::tmDisconnectTimer() {
    tmDisconnect->stop();
    if (!ComLink && !UsbLink && !NetLink) return;
    CloseLink();
    if (fmNetwork) fmNetwork->LinkBroken();
}

void TfmMain::tmLinkBrokenTimer() {
    tmLinkBroken->stop();
    CloseLink();
    if (!fmNetwork) return;
    fmNetwork->SetScanPosition(0);
    fmNetwork->LinkBroken();
    Environment::get().runModal(*fmNetwork);
}

void TfmMain::tmComScanTimer() {
    tmComScan->stop();
    if (!fmNetwork || !fmNetwork->isVisible()) return;
    if (ComLink) {
        ComLink.reset();
        fmNetwork->ConnectResult(0);
    }
    if (UsbLink) {
        UsbLink.reset();
        fmNetwork->ConnectResult(0);
    }
    if (NetLink) {
        NetLink.reset();
        fmNetwork->ConnectResult(0);
    }
}

void TfmMain::CloseProgressWindow() {
    if (fmProcess && fmProcess->isVisible()) fmProcess->close();
}

std::uint64_t TfmMain::activeGeneration() const {
    if (ComLink) return ComLink->Generation();
    if (UsbLink) return UsbLink->Generation();
    if (NetLink) return NetLink->Generation();
    return 0;
}

void TfmMain::OnLinkNotify(int code, int, std::uint64_t generation) {
    // A notice of a link that has since been closed is stale.
    if (generation != activeGeneration()) return;
    OnLinkNotify(code);
}
