#pragma once
// The one way into the device session's private side that tests take: a few states a
// scenario starts from without a processor or a handshake, and the session as its exchange
// and its links reach it (the private bases), for a test that plays the link or the
// processor. Tests assert on what the session did (frames, signals), never on its fields.
#include "session/DeviceExchange.h"
#include "session/DeviceSession.h"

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
    // other end. The connection is opened by the caller (ActivateClientSocket). Null when
    // the link could not open (then no link is installed).
    static LinkProcessor* InstallNetLink(DeviceSession& s, int timeoutMs) {
        s.DropScanAttemptLinks();
        s.NetLink = std::make_unique<LNetProc>(s.linkOwner());
        if (!s.NetLink->Open(s.ClientSocket)) {
            s.NetLink.reset();
            return nullptr;
        }
        s.SetLinkPollPause(1);
        if (timeoutMs > 0) s.SetLinkTimeout(timeoutMs);
        return s.NetLink.get();
    }

    // ---- what the session is to its exchange and its links (private bases) --------------
    static ExchangeSink& exchangeSink(DeviceSession& s) { return s; }
    static LinkOwner& linkOwner(DeviceSession& s) { return s; }
};
