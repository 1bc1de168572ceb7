// The reply dispatcher with its unit-id check, link failures and the connect handshake.
#include "device/McsCommands.h"
#include "device/links/LinkCodes.h"
#include "platform/OneShotTimer.h"
#include "session/DeviceSession.h"
#include "session/Payload.h"

#include <QTimer>

namespace {
constexpr const char* ExpectedModel = "ZX417";        // first 5 characters of reply 19
constexpr const char* ExpectedVersion = "ZX417 V010"; // first 10 characters of reply 19
constexpr int HandshakeTimeoutMs = 5000;
constexpr int OnlineTimeoutMs = 1000;
constexpr int UsbOnlineTimeoutMs = 5000;
} // namespace

void DeviceSession::OnLinkFrame(const BSTM& bytes, std::uint32_t) {
    try {
        DispatchFrame(bytes);
    } catch (const std::exception& e) {
        // A reply too short for its handler: the chain that waited on it ends cleanly.
        const bool chainRunning = AckAction != AckNone || PresetFileSend != 0 || progressShown_;
        ClearPendingChains();
        if (chainRunning && Online == 1) StartMeters();
        emit messageRequested(QString::fromUtf8(e.what()));
    }
}

void DeviceSession::DispatchFrame(const BSTM& bytes) {
    const LCmd frame(bytes, 1);
    if (frame.GetUnitId() != DeviceId) {
        emit wrongUnitReply();
        return;
    }
    const BSTM& payload = frame.GetPayload();
    switch (frame.GetCommand()) {
    case Mcs::MCS_ACK:
        OnAck();
        break;
    case Mcs::REPLY_SYNC:
        OnSyncReply();
        break;
    case Mcs::REPLY_CONNECT:
        OnConnectReply();
        break;
    case Mcs::REPLY_IDENTIFY:
        emit connectResult(1);
        OnIdentifyReply(payload);
        break;
    case Mcs::REPLY_PRESET_NUMBER:
        OnCurrentPresetReply(PayloadByte(payload, 0));
        break;
    case Mcs::REPLY_READ_EEPROM:
        OnEepromReply(payload);
        break;
    case Mcs::REPLY_PRESET_FLAGS:
        OnPresetFlagsReply(payload);
        break;
    case Mcs::MCS_PARAMETER_BLOCK:
        OnParamBlockReply(payload);
        break;
    case Mcs::REPLY_DOWNLOAD:
        OnDownloadReply(payload);
        break;
    case Mcs::REPLY_PRESET_BLOCK:
        OnStoredBlockReply(payload);
        break;
    case Mcs::REPLY_PRESET_NAME:
        OnPresetNameReply(payload);
        break;
    case Mcs::REPLY_LOCK_STATUS:
        OnLockStatusReply(payload);
        break;
    case Mcs::REPLY_PASS_SUBMIT:
        emit passwordReplied(PayloadByte(payload, 1));
        break;
    case Mcs::REPLY_LEVELS:
        emit levelsReceived(payload);
        break;
    default:
        break;
    }
}

void DeviceSession::OnLinkNotify(int code, int, std::uint64_t generation) {
    // A notice of a link that has since been closed is stale.
    if (generation != activeGeneration()) return;
    if (code == LinkNotify::LINK_PORT_ERROR || code == LinkNotify::LINK_WAIT_FAILED) {
        EndLinkAtOnce();
        return;
    }
    if (code == LinkNotify::LINK_NO_REPLY && Connecting == 1) endConnectAttempt();
    if (Online == 1) emit linkBroken();
}

void DeviceSession::EndLinkAtOnce() {
    if (!HasOpenLink() || disconnectSent_) return;
    if (Connecting == 1)
        endConnectAttempt();
    else if (Online == 1)
        emit linkBroken();
}

// The attempt of a scan failed: its link closes and the scan goes on.
void DeviceSession::endConnectAttempt() {
    CloseLinkProcessors();
    emit connectResult(0);
}

void DeviceSession::OnConnectReply() {
    Connecting = 0;
    Online = 1;
    emit onlineChanged();
    sendAlways(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_IDENTIFY));
    SetLinkPollPause(0);
    SetLinkRetries(2);
    SetLinkTimeout(HandshakeTimeoutMs);
}

void DeviceSession::OnIdentifyReply(const BSTM& payload) {
    const std::string text(payload.begin(), payload.end());
    const char* errorKey = nullptr;
    if (text.compare(0, 5, ExpectedModel) != 0 || text.size() < 5)
        errorKey = "SID_INFO_ERROR_UNIT";
    else if (text.size() < 10 || text.compare(0, 10, ExpectedVersion) != 0)
        errorKey = "SID_INFO_ERROR_VERSION";

    if (errorKey) {
        sendAlways(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_DISCONNECT));
        SetLinkPollPause(1);
        Online = 0;
        emit identifyFailed(QString::fromLatin1(errorKey));
        return;
    }
    emit identified();
    SetLinkTimeout(UsbLink ? UsbOnlineTimeoutMs : OnlineTimeoutMs);
    Connected = 1;
    awaitingLockStatus_ = true;
    sendAlways(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_GET_LOCK_STATUS));
}

void DeviceSession::OnLockStatusReply(const BSTM& payload) {
    // The link re-sends an answered request after a time-out and the processor answers
    // again: only the first answer counts, and none while the unlock prompt is pending or
    // open (re-arming it would open the modal prompt over itself).
    const bool promptPendingOrOpen =
        tmUnlockPrompt->isActive() || (UnlockPromptOpen && UnlockPromptOpen());
    if (!awaitingLockStatus_ || promptPendingOrOpen) return;
    awaitingLockStatus_ = false;
    if (PayloadByte(payload, 5) != 0) {
        AckAction = AckUnlockPending;
        EnableTimer(tmUnlockPrompt);
        return;
    }
    SendCommand(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_GET_PRESET_FLAGS), Send::ReplaceWaiting,
                Send::WireFrame);
}

void DeviceSession::tmUnlockPromptTimer() {
    tmUnlockPrompt->stop();
    if (AckAction == AckUnlockPending) emit unlockPromptRequested();
}

void DeviceSession::UnlockPromptShown() {
    // The pending state has done its work and must not linger into later acknowledgements.
    if (AckAction == AckUnlockPending) AckAction = AckNone;
}
