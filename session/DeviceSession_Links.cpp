// Opening, closing and ending the links. Each link is opened the same way: a fresh processor,
// its transport opened, its time-out and re-sends set for the handshake, then MCS_CONNECT.
#include "device/McsCommands.h"
#include "device/links/LinkCodes.h"
#include "platform/SerialPort.h"
#include "session/DeviceSession.h"

#include <algorithm>

namespace {
constexpr int ComOpenTimeoutMs = 1000;
constexpr int UsbOpenTimeoutMs = 100;
constexpr int UsbOpenRetries = 3;
constexpr int NetOpenTimeoutMs = 4000;
constexpr int OnlineTimeoutMs = 1000;
constexpr int UsbOnlineTimeoutMs = 5000;
constexpr int SerialBaud = 115200; // the processor's serial line: 115200 8N1
} // namespace

template <class Link, class OpenFn>
bool DeviceSession::openLink(std::unique_ptr<Link>& slot, OpenFn&& open, int timeoutMs, int retries,
                             int onlineTimeoutMs) {
    exchange_.LinkOpening();
    disconnectSent_ = false;
    slot.reset();
    slot = std::make_unique<Link>(linkOwner());
    if (!open(*slot)) {
        slot.reset();
        return false;
    }
    SetLinkTimeout(timeoutMs);
    SetLinkRetries(retries);
    slot->SetResendTimeout(onlineTimeoutMs);
    exchange_.LinkOpened(onlineTimeoutMs);
    SendCommand(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_CONNECT), Send::AlwaysQueue, Send::WireFrame);
    return true;
}

bool DeviceSession::OpenComLink(const QString& portPath) {
    return openLink(
        ComLink,
        [&](LCommProc& link) {
            return !portPath.isEmpty() && link.Open(portPath, SerialBaud, SerialPort::EightDataBits,
                                                    SerialPort::NoParity, SerialPort::OneStopBit);
        },
        ComOpenTimeoutMs, 0, OnlineTimeoutMs);
}

bool DeviceSession::OpenUsbLink() {
    return openLink(
        UsbLink, [this](LUsbProc& link) { return link.Open(HidDevice); }, UsbOpenTimeoutMs,
        UsbOpenRetries, UsbOnlineTimeoutMs);
}

bool DeviceSession::OpenNetLink() {
    return openLink(
        NetLink,
        [this](LNetProc& link) {
            if (!link.Open(ClientSocket)) return false;
            ActivateClientSocket();
            return true;
        },
        NetOpenTimeoutMs, 0, OnlineTimeoutMs);
}

void DeviceSession::CloseLinks() {
    ComLink.reset();
    UsbLink.reset();
    NetLink.reset();
    deactivateClientSocket();
    exchange_.LinkClosed();
}

void DeviceSession::GoOffline() {
    exchange_.GoOffline();
}

int DeviceSession::DropScanAttemptLinks() {
    const int dropped = int(bool(ComLink)) + int(bool(UsbLink)) + int(bool(NetLink));
    ComLink.reset();
    UsbLink.reset();
    NetLink.reset();
    return dropped;
}

// ---- link failures ------------------------------------------------------------------------

void DeviceSession::OnLinkNotify(int code, int, std::uint64_t generation) {
    // A notice of a link that has since been closed is stale.
    if (generation == 0 || generation != activeGeneration()) return;
    if (drainTakesLinkEnd()) return;
    if (code == LinkNotify::LINK_PORT_ERROR || code == LinkNotify::LINK_WAIT_FAILED) {
        EndLinkAtOnce();
        return;
    }
    // While connecting only a frame given up ends the attempt; online, every notice ends it.
    if (code == LinkNotify::LINK_NO_REPLY || exchange_.online()) endLink(generation);
}

std::optional<ExchangeSink::LinkWait> DeviceSession::LinkWaitFor(std::uint64_t ticket) const {
    const LinkProcessor* link = activeLink();
    if (!link || !link->IsOpen()) return std::nullopt;
    return LinkWait{link->Holds(ticket), link->Timeout(), link->MaxResends()};
}

void DeviceSession::EndLinkUnanswered() {
    if (const LinkProcessor* link = activeLink())
        OnLinkNotify(LinkNotify::LINK_NO_REPLY, 0, link->Generation());
}

void DeviceSession::EndLinkAtOnce() {
    if (drainTakesLinkEnd()) return;
    if (!HasOpenLink() || disconnectSent_) return;
    endLink(activeGeneration());
}

void DeviceSession::endLink(std::uint64_t generation) {
    if (generation == endedGeneration_) return; // ended already, by another path
    if (exchange_.connecting()) {
        endedGeneration_ = generation;
        endConnectAttempt();
    } else if (exchange_.online()) {
        endedGeneration_ = generation;
        emit linkBroken(generation);
    }
}

// The attempt of a scan failed: its link closes and the scan goes on.
void DeviceSession::endConnectAttempt() {
    CloseLinks();
    emit attemptFailed();
}
