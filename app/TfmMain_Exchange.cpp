// The device exchange of the main window: the one exit for frames, the reply dispatcher,
// link failures and the connect handshake.
#include "app/Payload.h"
#include "app/TfmMain.h"
#include "device/Constants.h"
#include "device/LUnitControl.h"
#include "device/McsCommands.h"
#include "device/links/LCommProc.h"
#include "device/links/LNetProc.h"
#include "device/links/LUsbProc.h"
#include "device/links/LinkCodes.h"
#include "dialogs/TfmInformation.h"
#include "dialogs/TfmLockPassWord.h"
#include "dialogs/TfmNetwork.h"

#include "platform/Environment.h"

#include <QLabel>
#include <QTimer>

namespace {
// The identify reply's text must begin with these: its first 5 characters decide the model, its
// first 10 the firmware, and any mismatch disconnects in OnIdentifyReply.
constexpr const char* ExpectedModel = "ZX417";        // first 5 characters of reply 19
constexpr const char* ExpectedVersion = "ZX417 V010"; // first 10 characters of reply 19
// From the connect reply until identification the link waits 5000 ms; after that it waits 1000 ms,
// or 5000 ms over USB.
constexpr int HandshakeTimeoutMs = 5000;
constexpr int OnlineTimeoutMs = 1000;
constexpr int UsbOnlineTimeoutMs = 5000;
} // namespace

// Every outgoing command goes through here: the frame is built in the given mode and handed to
// whichever link is open, queued when queueFlag is non-zero.
void TfmMain::SendCommand(const LCmd& frame, int queueFlag, int mode) {
    const BSTM bytes = LCmd::BuildFrame(frame, mode);
    withActiveLink([&](auto& link) { link.SendFrame(bytes, queueFlag != 0); });
}

void TfmMain::SetLinkTimeout(int ms) {
    withActiveLink([&](auto& link) { link.SetTimeout(ms); });
}

void TfmMain::SetLinkRetries(int count) {
    withActiveLink([&](auto& link) { link.SetMaxResends(count); });
}

void TfmMain::SetLinkPollPause(std::uint8_t pause) {
    withActiveLink([&](auto& link) { link.SetPollPause(pause); });
}

void TfmMain::SetDeviceId(int id) {
    // Ids outside 1..254 are ignored and change nothing. An accepted id goes to the label and the
    // open link, and DispatchFrame drops replies carrying any other id.
    if (id < 1 || id > 254) return;
    DeviceId = id;
    if (auto* label = findChild<QLabel*>("lbShowIdNumber"))
        label->setText(QString("ID : %1").arg(id));
    withActiveLink([&](auto& link) { link.SetUnitId(static_cast<std::uint8_t>(id)); });
}

void TfmMain::OnLinkFrame(const BSTM& bytes, std::uint32_t) {
    try {
        DispatchFrame(bytes);
    } catch (const std::exception& e) {
        // A reply too short for its handler: the chain that waited on it ends cleanly.
        const bool chainRunning = AckAction != AckNone || PresetFileSend != 0 || progressOpen_;
        // The test above is made before ClearPendingChains, so it sees the chain as it stood when
        // the reply failed; meters restart only if a chain was running and the unit is still
        // online.
        ClearPendingChains();
        if (chainRunning && Online == 1) StartMeters();
        Environment::get().showMessage(this, QString::fromLatin1(ProductTitle),
                                       QString::fromUtf8(e.what()));
    }
}

void TfmMain::DispatchFrame(const BSTM& bytes) {
    const LCmd frame(bytes, 1);
    // A reply from another unit id is not handled. tmComScan then fails the scan dialog's open
    // attempts, but only while that dialog shows and no link is connected.
    if (frame.GetUnitId() != DeviceId) {
        EnableTimer(tmComScan);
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
        if (fmNetwork) fmNetwork->ConnectResult(1);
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
        if (fmLockPassWord) fmLockPassWord->SetReplyState(PayloadByte(payload, 1));
        break;
    case Mcs::REPLY_LEVELS:
        OnLevelsReply(payload);
        break;
    default:
        break;
    }
}

void TfmMain::OnLinkNotify(int code) {
    // Both steps can run: a missing reply while connecting ends the attempt, and a link that was
    // online is closed and the scan dialog reopened modally with its scan position set to 0.
    if (code == LinkNotify::LINK_NO_REPLY && Connecting == 1) {
        closeLinkProcessors();
        if (fmNetwork) fmNetwork->ConnectResult(0);
    }
    if (Online == 1) {
        CloseLink();
        if (fmNetwork) {
            fmNetwork->SetScanPosition(0);
            fmNetwork->LinkBroken();
            Environment::get().runModal(*fmNetwork);
        }
    }
}

void TfmMain::OnConnectReply() {
    Connecting = 0;
    Online = 1;
    if (auto* b = findChild<QWidget*>("rzbIpScan")) b->setEnabled(false);
    // Identification is requested first. Poll pause 0, two resends and the handshake time-out then
    // apply to the link while it waits for the reply.
    SendCommand(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_IDENTIFY), Send::AlwaysQueue, Send::WireFrame);
    SetLinkPollPause(0);
    SetLinkRetries(2);
    SetLinkTimeout(HandshakeTimeoutMs);
}

void TfmMain::OnIdentifyReply(const BSTM& payload) {
    const std::string text(payload.begin(), payload.end());
    const char* errorKey = nullptr;
    // Example: a reply of "ZX417 V009" passes the 5-character model test but fails the
    // 10-character one, giving SID_INFO_ERROR_VERSION; a reply not starting "ZX417" gives
    // SID_INFO_ERROR_UNIT.
    if (text.compare(0, 5, ExpectedModel) != 0 || text.size() < 5)
        errorKey = "SID_INFO_ERROR_UNIT";
    else if (text.size() < 10 || text.compare(0, 10, ExpectedVersion) != 0)
        errorKey = "SID_INFO_ERROR_VERSION";

    if (errorKey) {
        SendCommand(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_DISCONNECT), Send::AlwaysQueue,
                    Send::WireFrame);
        SetLinkPollPause(1);
        if (fmNetwork) fmNetwork->hide();
        Online = 0;
        showInformation(errorKey);
        // The link is not closed here: MCS_DISCONNECT goes out first, and the link closes when
        // tmDisconnect fires.
        EnableTimer(tmDisconnect);
        return;
    }
    ShowOnlineState();
    SetLinkTimeout(UsbLink ? UsbOnlineTimeoutMs : OnlineTimeoutMs);
    Connected = 1;
    // The flag is set before the lock-status request goes out, so the first answer to it is the
    // one OnLockStatusReply acts on.
    awaitingLockStatus_ = true;
    SendCommand(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_GET_LOCK_STATUS), Send::AlwaysQueue,
                Send::WireFrame);
}

void TfmMain::OnLockStatusReply(const BSTM& payload) {
    // The link re-sends an answered request after a time-out and the processor answers
    // again: only the first answer counts, and none while the unlock prompt is pending or
    // open (re-arming it would open the modal prompt over itself).
    const bool promptPendingOrOpen =
        tmUnlockPrompt->isActive() || (fmLockPassWord && fmLockPassWord->isVisible());
    if (!awaitingLockStatus_ || promptPendingOrOpen) return;
    awaitingLockStatus_ = false;
    // A non-zero byte 5 means the unit is locked: the unlock prompt opens from tmUnlockPrompt and
    // the handshake stops here. Otherwise it goes on to ask for the preset flags.
    if (PayloadByte(payload, 5) != 0) {
        AckAction = AckUnlockPending;
        EnableTimer(tmUnlockPrompt);
        return;
    }
    SendCommand(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_GET_PRESET_FLAGS), Send::ReplaceWaiting,
                Send::WireFrame);
}
