#pragma once
// The one way into the device session's and the exchange's private state that tests take:
// to put them into a state a scenario starts from (online, a chain half-way, a link of a
// kind) without a processor, and to reach the device side a test plays the processor on.
#include "session/DeviceExchange.h"
#include "session/DeviceSession.h"

#include <QTimer>

struct SessionTestAccess {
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

    // ---- the session as its exchange and its links see it (private bases of the session)
    static ExchangeSink& exchangeSink(DeviceSession& s) { return s; }
    static LinkOwner& linkOwner(DeviceSession& s) { return s; }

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
