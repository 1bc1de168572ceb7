#pragma once
// The one way into the device session's and the exchange's private state that tests take:
// to put them into a state a scenario starts from (online, a chain half-way, a link of a
// kind) without a processor, and to reach the device side a test plays the processor on.
#include "session/DeviceExchange.h"
#include "session/DeviceSession.h"

#include <QTimer>

struct SessionTestAccess {
    // ---- the states a scenario starts from ------------------------------------------------
    // Online, as after the connect reply, without a link or a handshake; identified: the
    // identity check passed too (IsConnected).
    static void GoOnlineWithoutHandshake(DeviceSession& s, bool identified = true) {
        s.exchange_.connecting_ = false;
        s.exchange_.online_ = true;
        s.exchange_.connected_ = identified;
    }
    // A link was opened and its connect request went out: the connect reply is awaited.
    static void AwaitConnectReply(DeviceSession& s) {
        s.exchange_.LinkOpening();
        s.exchange_.connecting_ = true;
    }
    // An Ethernet link over the session's connection, installed as OpenNetLink installs it
    // but without its connect request, and quiet: no idle poll, and the reply time-out given
    // (0 keeps the link's own). For a test that plays the processor at the connection's
    // other end. The connection is opened by the caller (ActivateClientSocket).
    static LinkProcessor& InstallNetLink(DeviceSession& s, int timeoutMs) {
        s.DropScanAttemptLinks();
        s.NetLink = std::make_unique<LNetProc>(s.linkOwner());
        if (!s.NetLink->Open(s.ClientSocket)) s.NetLink.reset();
        s.SetLinkPollPause(1);
        if (timeoutMs > 0) s.SetLinkTimeout(timeoutMs);
        return *s.NetLink;
    }

    // ---- what the session is to its exchange and its links (private bases) --------------
    static ExchangeSink& exchangeSink(DeviceSession& s) { return s; }
    static LinkOwner& linkOwner(DeviceSession& s) { return s; }

    // ---- TO BE REMOVED: field references, being replaced by the helpers above and public
    // behaviour
    // ---- the exchange's state
    static bool& Online(DeviceExchange& x) { return x.online_; }
    static bool& Connected(DeviceExchange& x) { return x.connected_; }
    static bool& Connecting(DeviceExchange& x) { return x.connecting_; }
    static int& AckAction(DeviceExchange& x) { return x.AckAction; }
    static DeviceExchange::AwaitedReply& Awaited(DeviceExchange& x) { return x.awaited_; }
    static int& CurrentPreset(DeviceExchange& x) { return x.currentPreset_; }
    static int& UploadSlot(DeviceExchange& x) { return x.UploadSlot; }
    static int& DownloadSlot(DeviceExchange& x) { return x.DownloadSlot; }
    static auto& UnitImage(DeviceExchange& x) { return x.UnitImage; }
    static auto& UnitFileInfo(DeviceExchange& x) { return x.UnitFileInfo; }
    // The unlock prompt's delay runs out now.
    static void tmUnlockPromptTimer(DeviceExchange& x) { x.tmUnlockPromptTimer(); }

    static bool& Online(DeviceSession& s) { return Online(s.exchange_); }
    static bool& Connected(DeviceSession& s) { return Connected(s.exchange_); }
    static bool& Connecting(DeviceSession& s) { return Connecting(s.exchange_); }
    static int& AckAction(DeviceSession& s) { return AckAction(s.exchange_); }
    static DeviceExchange::AwaitedReply& Awaited(DeviceSession& s) { return Awaited(s.exchange_); }
    static int& CurrentPreset(DeviceSession& s) { return CurrentPreset(s.exchange_); }
    static int& UploadSlot(DeviceSession& s) { return UploadSlot(s.exchange_); }
    static int& DownloadSlot(DeviceSession& s) { return DownloadSlot(s.exchange_); }
    static auto& UnitImage(DeviceSession& s) { return UnitImage(s.exchange_); }
    static auto& UnitFileInfo(DeviceSession& s) { return UnitFileInfo(s.exchange_); }
    static void tmUnlockPromptTimer(DeviceSession& s) { tmUnlockPromptTimer(s.exchange_); }

    // ---- the session's links and device side
    static std::uint32_t& DeviceIp(DeviceSession& s) { return s.deviceIp_; }
    static std::unique_ptr<LCommProc>& ComLink(DeviceSession& s) { return s.ComLink; }
    static std::unique_ptr<LUsbProc>& UsbLink(DeviceSession& s) { return s.UsbLink; }
    static std::unique_ptr<LNetProc>& NetLink(DeviceSession& s) { return s.NetLink; }
    static LinkProcessor* activeLink(DeviceSession& s) { return s.activeLink(); }
    static std::shared_ptr<HidDeviceHandle>& HidDevice(DeviceSession& s) { return s.HidDevice; }
    static int& HidIndex(DeviceSession& s) { return s.HidIndex; }
    static TcpClientSocket* ClientSocket(DeviceSession& s) { return s.ClientSocket.get(); }
    static std::shared_ptr<TcpClientSocket> ClientSocketShared(DeviceSession& s) {
        return s.ClientSocket;
    }
    static void DeactivateClientSocket(DeviceSession& s) { s.deactivateClientSocket(); }
    // One tick of the level poll.
    static void tmInLevelDetTimer(DeviceSession& s) { s.tmInLevelDetTimer(); }
};
