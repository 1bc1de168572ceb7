// Opening and closing the links. Each link is opened the same way: a fresh processor, its
// transport opened, its time-out and re-sends set for the handshake, then MCS_CONNECT.
#include "device/McsCommands.h"
#include "platform/Environment.h"
#include "platform/SerialPort.h"
#include "session/DeviceSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {
constexpr int ComOpenTimeoutMs = 1000;
constexpr int UsbOpenTimeoutMs = 100;
constexpr int UsbOpenRetries = 3;
constexpr int NetOpenTimeoutMs = 4000;
constexpr int DisconnectDrainMs = 300; // how long a closing link may take to send its last frame
constexpr int SerialBaud = 115200;     // the processor's serial line: 115200 8N1
} // namespace

template <class Link, class OpenFn>
bool DeviceSession::openLink(std::unique_ptr<Link>& slot, OpenFn&& open, int timeoutMs,
                             int retries) {
    Online = 0;
    disconnectSent_ = false;
    slot.reset();
    slot = std::make_unique<Link>(*this);
    if (!open(*slot)) {
        slot.reset();
        return false;
    }
    SetLinkTimeout(timeoutMs);
    SetLinkRetries(retries);
    Connecting = 1;
    sendAlways(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_CONNECT));
    return true;
}

bool DeviceSession::OpenComLink(const QString& portPath) {
    return openLink(
        ComLink,
        [&](LCommProc& link) {
            return !portPath.isEmpty() && link.Open(portPath, SerialBaud, SerialPort::EightDataBits,
                                                    SerialPort::NoParity, SerialPort::OneStopBit);
        },
        ComOpenTimeoutMs, 0);
}

bool DeviceSession::OpenUsbLink() {
    return openLink(
        UsbLink, [this](LUsbProc& link) { return link.Open(heldDevice_); }, UsbOpenTimeoutMs,
        UsbOpenRetries);
}

bool DeviceSession::OpenNetLink() {
    return openLink(
        NetLink,
        [this](LNetProc& link) {
            if (!link.Open(ClientSocket, LastNetFrame)) return false;
            ActivateClientSocket();
            return true;
        },
        NetOpenTimeoutMs, 0);
}

void DeviceSession::CloseLinkProcessors() {
    ComLink.reset();
    UsbLink.reset();
    NetLink.reset();
    DeactivateClientSocket();
    Connecting = 0;
    ClearPendingChains();
}

void DeviceSession::CloseAllLinks() {
    // Gives a queued MCS_DISCONNECT a moment to reach the wire, then closes.
    QElapsedTimer waited;
    waited.start();
    const int limit = Environment::get().scaleMs(DisconnectDrainMs);
    auto pending = [this] {
        const LinkProcessor* link = activeLink();
        return link && link->IsOpen() && (link->IsBusy() || link->QueuedFrames() > 0);
    };
    while (pending() && waited.elapsed() < limit)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    CloseLinkProcessors();
}

void DeviceSession::GoOffline() {
    Online = 0;
    Connected = 0;
}

int DeviceSession::DropScanLinks() {
    const int dropped = int(bool(ComLink)) + int(bool(UsbLink)) + int(bool(NetLink));
    ComLink.reset();
    UsbLink.reset();
    NetLink.reset();
    return dropped;
}
