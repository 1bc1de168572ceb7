// The exchange above the link: the reply dispatcher with its unit-id check, the connect
// handshake, and the multi-step exchanges (the parameter read after connecting, preset store
// and recall, whole-unit upload and download, the preset-file stream, channel copy and
// re-read).
#include "session/DeviceExchange.h"
#include "device/LUnitControl.h"
#include "device/McsCommands.h"
#include "device/PresetBlock.h"
#include "platform/OneShotTimer.h"
#include "session/Payload.h"

#include <QTimer>

#include <algorithm>
#include <string>

namespace {
constexpr const char* ExpectedModel = "ZX417";        // first 5 characters of reply 19
constexpr const char* ExpectedVersion = "ZX417 V010"; // first 10 characters of reply 19
constexpr int HandshakeTimeoutMs = 5000;
constexpr int UnlockPromptDelayMs = 1000;

constexpr int ParameterBlocks = 13; // blocks 0..12 of a parameter dump
constexpr int PresetBlocks = 12;    // blocks 0..11 of a stored preset
constexpr int PresetNames = 30;
constexpr int LastSlot = 30;
constexpr int PastLastSlot = LastSlot + 1; // an upload has passed the last slot
constexpr int StoredMarker = 0xFF;         // byte 0 of a stored preset in use
constexpr int ReadTimeoutMs = 5000;
constexpr int StoreTimeoutMs = 10000;
constexpr int PresetStreamTimeoutMs = 50000;
constexpr int PresetStreamProgressMax = 190;
constexpr int AfterStreamTimeoutMs = 5000;

// A record goes to the processor when it holds a stored preset and names a slot it has; a
// record naming any other slot is skipped (and not counted in the progress).
bool isDownloadable(const UnitFileRecord& rec) {
    return rec[1] == StoredMarker && rec[0] >= 1 && rec[0] <= LastSlot;
}
} // namespace

DeviceExchange::DeviceExchange(ExchangeSink& sink, LUnitControl& model, QObject* parent)
    : QObject(parent), sink_(sink), model_(model) {
    setObjectName("DeviceExchange");
    tmUnlockPrompt_ = MakeOneShotTimer(this, "tmUnlockPrompt", UnlockPromptDelayMs);
    connect(tmUnlockPrompt_, &QTimer::timeout, this, &DeviceExchange::unlockPromptTimer);
}

DeviceExchange::~DeviceExchange() = default;

void DeviceExchange::sendAlways(const LCmd& frame) {
    sink_.SendCommand(frame, Send::AlwaysQueue, Send::WireFrame);
}

void DeviceExchange::sendReplacing(const LCmd& frame) {
    sink_.SendCommand(frame, Send::ReplaceWaiting, Send::WireFrame);
}

bool DeviceExchange::unlockPromptPending() const {
    return tmUnlockPrompt_->isActive();
}

bool DeviceExchange::chainRunning() const {
    return ackAction_ != AckNone || presetFileSend_ != 0 || progressShown_;
}

// ---- the dispatcher ----------------------------------------------------------------------

void DeviceExchange::TakeFrame(const BSTM& bytes) {
    try {
        dispatch(bytes);
    } catch (const std::exception& e) {
        // A reply too short for its handler: the chain that waited on it ends cleanly.
        const bool wasRunning = chainRunning();
        ClearPendingChains();
        if (wasRunning && online_) sink_.StartMeters();
        emit messageRequested(QString::fromUtf8(e.what()));
    }
}

void DeviceExchange::dispatch(const BSTM& bytes) {
    const LCmd frame(bytes, 1);
    if (frame.GetUnitId() != sink_.GetDeviceId()) {
        emit wrongUnitReply();
        return;
    }
    const BSTM& payload = frame.GetPayload();
    switch (frame.GetCommand()) {
    case Mcs::MCS_ACK:
        onAck();
        break;
    case Mcs::REPLY_SYNC:
        onSyncReply();
        break;
    case Mcs::REPLY_CONNECT:
        onConnectReply();
        break;
    case Mcs::REPLY_IDENTIFY:
        emit identifyReplied();
        onIdentifyReply(payload);
        break;
    case Mcs::REPLY_PRESET_NUMBER:
        onCurrentPresetReply(PayloadByte(payload, 0));
        break;
    case Mcs::REPLY_READ_EEPROM:
        onEepromReply(payload);
        break;
    case Mcs::REPLY_PRESET_FLAGS:
        onPresetFlagsReply(payload);
        break;
    case Mcs::MCS_PARAMETER_BLOCK:
        onParamBlockReply(payload);
        break;
    case Mcs::REPLY_DOWNLOAD:
        onDownloadReply(payload);
        break;
    case Mcs::REPLY_PRESET_BLOCK:
        onStoredBlockReply(payload);
        break;
    case Mcs::REPLY_PRESET_NAME:
        onPresetNameReply(payload);
        break;
    case Mcs::REPLY_LOCK_STATUS:
        onLockStatusReply(payload);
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

// ---- the link's life -----------------------------------------------------------------------

void DeviceExchange::LinkOpening() {
    online_ = false;
}

void DeviceExchange::LinkOpened(int onlineTimeoutMs) {
    onlineTimeoutMs_ = onlineTimeoutMs;
    connecting_ = true;
}

void DeviceExchange::LinkClosed() {
    connecting_ = false;
    ClearPendingChains();
}

void DeviceExchange::GoOffline() {
    online_ = false;
    connected_ = false;
}

void DeviceExchange::ClearPendingChains() {
    ackAction_ = AckNone;
    awaitingLockStatus_ = false;
    awaited_ = {};
    presetFileSend_ = 0;
    uploadSlot_ = 0;
    downloadSlot_ = 0;
    tmUnlockPrompt_->stop();
    progressShown_ = false;
    emit chainsCleared();
}

// ---- the connect handshake -----------------------------------------------------------------

void DeviceExchange::onConnectReply() {
    connecting_ = false;
    online_ = true;
    emit onlineChanged();
    sendAlways(CM_MCS_CMD(id(), Mcs::MCS_IDENTIFY));
    sink_.SetLinkPollPause(0);
    sink_.SetLinkRetries(2);
    sink_.SetLinkTimeout(HandshakeTimeoutMs);
}

void DeviceExchange::onIdentifyReply(const BSTM& payload) {
    const std::string text(payload.begin(), payload.end());
    const char* errorKey = nullptr;
    if (text.compare(0, 5, ExpectedModel) != 0 || text.size() < 5)
        errorKey = "SID_INFO_ERROR_UNIT";
    else if (text.size() < 10 || text.compare(0, 10, ExpectedVersion) != 0)
        errorKey = "SID_INFO_ERROR_VERSION";

    if (errorKey) {
        sendAlways(CM_MCS_CMD(id(), Mcs::MCS_DISCONNECT));
        sink_.SetLinkPollPause(1);
        online_ = false;
        emit identifyFailed(QString::fromLatin1(errorKey));
        return;
    }
    emit identified();
    sink_.SetLinkTimeout(onlineTimeoutMs_);
    connected_ = true;
    awaitingLockStatus_ = true;
    sendAlways(CM_MCS_CMD(id(), Mcs::MCS_GET_LOCK_STATUS));
}

void DeviceExchange::onLockStatusReply(const BSTM& payload) {
    // The link re-sends an answered request after a time-out and the processor answers
    // again: only the first answer counts, and none while the unlock prompt is pending or
    // open (re-arming it would open the modal prompt over itself).
    const bool promptPendingOrOpen = tmUnlockPrompt_->isActive() || unlockPromptOpen_;
    if (!awaitingLockStatus_ || promptPendingOrOpen) return;
    awaitingLockStatus_ = false;
    if (PayloadByte(payload, 5) != 0) {
        ackAction_ = AckUnlockPending;
        EnableTimer(tmUnlockPrompt_);
        return;
    }
    sendReplacing(CM_MCS_CMD(id(), Mcs::MCS_GET_PRESET_FLAGS));
}

void DeviceExchange::unlockPromptTimer() {
    tmUnlockPrompt_->stop();
    if (ackAction_ == AckUnlockPending) emit unlockPromptRequested();
}

void DeviceExchange::SetUnlockPromptOpen(bool open) {
    unlockPromptOpen_ = open;
}

void DeviceExchange::UnlockPromptShown() {
    // The pending state has done its work and must not linger into later acknowledgements.
    if (ackAction_ == AckUnlockPending) ackAction_ = AckNone;
}

// ---- acknowledgements ----------------------------------------------------------------------

void DeviceExchange::onAck() {
    switch (ackAction_) {
    case AckRecallRead:
        sink_.SetLinkTimeout(ReadTimeoutMs);
        request(CM_MCS_CMD(id(), Mcs::MCS_READ_PARAMETERS, 0), Mcs::MCS_PARAMETER_BLOCK, 0);
        ackAction_ = AckNone;
        break;
    case AckStoreSend:
        sink_.SetLinkTimeout(StoreTimeoutMs);
        sendAlways(CM_MCS_CMD(id(), Mcs::MCS_STORE_PRESET, std::uint8_t(currentPreset_)));
        ackAction_ = AckStoreDone;
        emit progressMoved(1);
        break;
    case AckReadStoredPreset:
        sink_.SetLinkTimeout(ReadTimeoutMs);
        request(CM_MCS_CMD(id(), Mcs::MCS_READ_PRESET_BLOCK, 0), Mcs::REPLY_PRESET_BLOCK, 0);
        ackAction_ = AckNone;
        break;
    case AckDownloadRecord:
        ackAction_ = AckNone;
        downloadNextRecord(downloadSlot_);
        break;
    case AckReread:
        sink_.SetLinkTimeout(ReadTimeoutMs);
        request(CM_MCS_CMD(id(), Mcs::MCS_GET_PRESET_FLAGS), Mcs::REPLY_PRESET_FLAGS, -1);
        ackAction_ = AckNone;
        break;
    case AckStoreDone:
        emit progressMoved(-1);
        sendReplacing(CM_MCS_CMD(id(), Mcs::MCS_POLL));
        closeProgress();
        sink_.StartMeters();
        ackAction_ = AckNone;
        break;
    case AckDownloadInfo:
        ackAction_ = AckDownloadRecord;
        sendAlways(CM_MCS_WRITE_EEPROM(id(), 1, 18, unitFileInfo_.data() + 1));
        break;
    case AckUnlockPending: // the password prompt still opens: an acknowledgement does not cancel it
        break;
    default:
        ackAction_ = AckNone;
        if (presetFileSend_ == PresetFileStreaming) emit progressAdvanced();
        break;
    }
}

void DeviceExchange::onSyncReply() {
    if (presetFileSend_ != PresetFileStreaming) return;
    presetFileSend_ = 0;
    closeProgress();
    sink_.StartMeters();
}

void DeviceExchange::request(const LCmd& frame, int code, int index) {
    sendAlways(frame);
    awaited_ = {code, index};
}

bool DeviceExchange::isAwaited(int code, int index) const {
    return awaited_.code == code && (awaited_.index < 0 || awaited_.index == index);
}

// ---- the parameter read ----------------------------------------------------------------------

void DeviceExchange::onPresetFlagsReply(const BSTM& payload) {
    // The flags start a read: taken unless another chain waits for a reply of its own.
    if (awaited_.code != 0 && awaited_.code != Mcs::REPLY_PRESET_FLAGS) return;
    RequirePayload(payload, PresetNames);
    request(CM_MCS_CMD(id(), Mcs::MCS_GET_PRESET_NUMBER), Mcs::REPLY_PRESET_NUMBER, -1);
    model_.SetPresetUsedFlags(payload);
    model_.ResetPresetNames();
    startProgress(Chain::ParameterRead, ParameterBlocks);
}

void DeviceExchange::onCurrentPresetReply(std::uint8_t preset) {
    if (!isAwaited(Mcs::REPLY_PRESET_NUMBER, -1)) return;
    currentPreset_ = preset;
    request(CM_MCS_CMD(id(), Mcs::MCS_GET_PRESET_NAME, 0), Mcs::REPLY_PRESET_NAME, 0);
}

void DeviceExchange::onPresetNameReply(const BSTM& payload) {
    const int i = PayloadByte(payload, 0);
    if (i > PresetNames || !isAwaited(Mcs::REPLY_PRESET_NAME, i)) return;
    RequirePayload(payload, 15);
    if (i + 1 <= PresetNames) model_.SetPresetListName(i + 1, payload);
    if (i + 1 >= PresetNames) {
        request(CM_MCS_CMD(id(), Mcs::MCS_READ_PARAMETERS, 0), Mcs::MCS_PARAMETER_BLOCK, 0);
    } else {
        request(CM_MCS_CMD(id(), Mcs::MCS_GET_PRESET_NAME, std::uint8_t(i + 1)),
                Mcs::REPLY_PRESET_NAME, i + 1);
    }
}

void DeviceExchange::onParamBlockReply(const BSTM& payload) {
    const int k = PayloadByte(payload, 0);
    if (!isAwaited(Mcs::MCS_PARAMETER_BLOCK, k)) return;
    model_.ReceiveParameterPacket(payload);
    if (k < ParameterBlocks - 1) {
        request(CM_MCS_CMD(id(), Mcs::MCS_READ_PARAMETERS, std::uint8_t(k + 1)),
                Mcs::MCS_PARAMETER_BLOCK, k + 1);
        emit progressMoved(k);
        return;
    }
    awaited_ = {};
    emit progressMoved(ParameterBlocks);
    sendReplacing(CM_MCS_CMD(id(), Mcs::MCS_POLL));
    closeProgress();
    emit modelChanged();
    sink_.StartMeters();
    emit readFinished();
}

// ---- store and recall ------------------------------------------------------------------------

void DeviceExchange::RecallPreset(int preset) {
    if (!online_ || preset < 0 || preset > LastSlot) return;
    ackAction_ = AckRecallRead;
    awaited_ = {};
    sink_.StopMeters();
    sink_.SetLinkTimeout(StoreTimeoutMs);
    currentPreset_ = preset;
    sendAlways(CM_MCS_CMD(id(), Mcs::MCS_RECALL_PRESET, std::uint8_t(preset)));
    startProgress(Chain::Recall, ParameterBlocks);
}

void DeviceExchange::StorePreset(int slot, const std::uint8_t* name14) {
    if (!online_ || slot < 0 || slot >= LastSlot) return;
    ackAction_ = AckStoreSend;
    awaited_ = {};
    sink_.StopMeters();
    currentPreset_ = slot + 1;
    model_.SetPresetUsed(slot);
    model_.SetPresetName(BSTM(name14, name14 + Preset::NameSize));
    emit presetLabelsChanged();
    sink_.SetLinkTimeout(StoreTimeoutMs);
    sendAlways(CM_MCS_PRESETNAME(id(), model_.GetPresetName()));
    startProgress(Chain::Store, 2);
}

// ---- upload ------------------------------------------------------------------------------------

void DeviceExchange::UploadUnit() {
    if (!online_) {
        emit informationRequested("SID_INFO_CON_FIRST");
        return;
    }
    int used = 0;
    uploadSlot_ = 0;
    for (int i = 0; i < LastSlot; ++i) {
        if (!model_.IsPresetUsed(i)) continue;
        if (used++ == 0) uploadSlot_ = i + 1;
    }
    if (used == 0) {
        emit informationRequested("SID_INFO_NO_SAVE_EXIST");
        return;
    }
    sink_.StopMeters();
    request(CM_MCS_READ_EEPROM(id(), 0, 19), Mcs::REPLY_READ_EEPROM, -1);
    startProgress(Chain::Upload, used);
}

void DeviceExchange::onEepromReply(const BSTM& payload) {
    if (!isAwaited(Mcs::REPLY_READ_EEPROM, -1)) return;
    awaited_ = {};
    model_.SetDeviceInfo(payload);
    selectStoredPreset(uploadSlot_);
}

void DeviceExchange::selectStoredPreset(int n) {
    if (n < 1 || n > LastSlot) return;
    ackAction_ = AckReadStoredPreset;
    awaited_ = {};
    sendAlways(CM_MCS_CMD(id(), Mcs::MCS_SELECT_PRESET, std::uint8_t(n)));
}

void DeviceExchange::onStoredBlockReply(const BSTM& payload) {
    const int k = PayloadByte(payload, 0);
    if (uploadSlot_ < 1 || uploadSlot_ > LastSlot) return; // no upload is running
    if (!isAwaited(Mcs::REPLY_PRESET_BLOCK, k)) return;
    model_.ReceivePresetPacket(uploadSlot_, payload);
    if (k < PresetBlocks - 1) {
        request(CM_MCS_CMD(id(), Mcs::MCS_READ_PRESET_BLOCK, std::uint8_t(k + 1)),
                Mcs::REPLY_PRESET_BLOCK, k + 1);
        return;
    }
    awaited_ = {};
    do {
        ++uploadSlot_;
    } while (uploadSlot_ < PastLastSlot && !model_.IsPresetUsed(uploadSlot_ - 1));
    if (uploadSlot_ < PastLastSlot) {
        ackAction_ = AckReadStoredPreset;
        emit progressAdvanced();
        sendAlways(CM_MCS_CMD(id(), Mcs::MCS_SELECT_PRESET, std::uint8_t(uploadSlot_)));
        return;
    }
    sendReplacing(CM_MCS_CMD(id(), Mcs::MCS_POLL));
    closeProgress();
    emit uploadFinished();
    sink_.StartMeters();
}

// ---- download ----------------------------------------------------------------------------------

void DeviceExchange::DownloadUnit(const UnitFileImage& image) {
    unitFileInfo_ = image.info;
    unitImage_ = {};
    std::copy(image.records.begin(), image.records.end(), unitImage_.begin());
    downloadSlot_ = 1;
    sink_.StopMeters();
    sink_.SetLinkTimeout(StoreTimeoutMs);
    ackAction_ = AckDownloadInfo;
    awaited_ = {};
    sendAlways(CM_MCS_CMD(id(), Mcs::MCS_DOWNLOAD_START));
    int stored = 0;
    for (int r = 0; r < LastSlot; ++r)
        if (isDownloadable(unitImage_[r])) ++stored;
    startProgress(Chain::Download, stored);
}

void DeviceExchange::downloadNextRecord(int record) {
    if (record < 1 || record > UnitImageRecords) return; // no download is running
    downloadSlot_ = record;
    while (downloadSlot_ <= UnitImageRecords) {
        const auto& rec = unitImage_[downloadSlot_ - 1];
        if (isDownloadable(rec)) {
            std::copy(rec.begin() + 1, rec.begin() + 1 + DownloadBlockBytes,
                      downloadBlock_.begin());
            request(CM_MCS_DOWNLOAD(id(), std::uint8_t(rec[0] - 1), 0, DownloadBlockBytes,
                                    downloadBlock_.data()),
                    Mcs::REPLY_DOWNLOAD, 0);
            return;
        }
        ++downloadSlot_;
    }
    finishDownload();
}

void DeviceExchange::onDownloadReply(const BSTM& payload) {
    const int b = PayloadByte(payload, 0);
    if (downloadSlot_ < 1 || downloadSlot_ > UnitImageRecords) return; // no download is running
    if (!isAwaited(Mcs::REPLY_DOWNLOAD, b)) return;
    if (b < DownloadBlocks - 1) {
        const auto& rec = unitImage_[downloadSlot_ - 1];
        const int from = 1 + DownloadBlockBytes * (b + 1);
        std::copy(rec.begin() + from, rec.begin() + from + DownloadBlockBytes,
                  downloadBlock_.begin());
        // Every block goes to the preset that block 0 went to: the record's own number.
        request(CM_MCS_DOWNLOAD(id(), std::uint8_t(rec[0] - 1), std::uint8_t(b + 1),
                                DownloadBlockBytes, downloadBlock_.data()),
                Mcs::REPLY_DOWNLOAD, b + 1);
        return;
    }
    awaited_ = {};
    emit progressAdvanced();
    ++downloadSlot_;
    if (downloadSlot_ > UnitImageRecords)
        finishDownload();
    else
        downloadNextRecord(downloadSlot_);
}

void DeviceExchange::finishDownload() {
    downloadSlot_ = 0;
    ackAction_ = AckNone;
    awaited_ = {};
    closeProgress();
    emit downloadFinished();
    sendAlways(CM_MCS_MCU_RESET(id()));
    emit disconnectRequested();
}

void DeviceExchange::startProgress(Chain chain, int maximum) {
    progressShown_ = true;
    emit progressStarted(chain, maximum);
}

void DeviceExchange::closeProgress() {
    progressShown_ = false;
    emit progressClosed();
}

// ---- preset file, channel copy and re-read ---------------------------------------------------

bool DeviceExchange::StreamPresetFile(const PresetFileBody& body) {
    sink_.SetLinkTimeout(PresetStreamTimeoutMs);
    if (online_) sink_.StopMeters();
    if (!model_.ApplyPresetStream(body).ok()) { // refused: nothing stored, nothing sent
        sink_.SetLinkTimeout(AfterStreamTimeoutMs);
        if (online_) sink_.StartMeters();
        return false;
    }
    presetFileSend_ = PresetFileStreaming;
    if (online_) {
        sendAlways(CM_MCS_CMD(id(), Mcs::MCS_SYNC));
        startProgress(Chain::PresetFile, PresetStreamProgressMax);
    }
    sendAlways(CM_MCS_CMD(id(), Mcs::MCS_SYNC));
    sink_.SetLinkTimeout(PresetStreamTimeoutMs);
    // The views reload from the model; they send nothing while they are filled.
    emit modelChanged();
    sink_.StartMeters();
    sink_.SetLinkTimeout(AfterStreamTimeoutMs);
    return true;
}

bool DeviceExchange::RequestChannelCopy(int src, int dst, bool refresh) {
    if (!online_) return false;
    if (refresh) ackAction_ = AckReread;
    sendAlways(CM_MCS_CMD(id(), Mcs::MCS_COPY_CHANNEL, std::uint8_t(src), std::uint8_t(dst)));
    return true;
}

bool DeviceExchange::RequestReread() {
    if (!online_) return false;
    sink_.PauseMeters();
    ackAction_ = AckReread;
    sendAlways(CM_MCS_CMD(id(), Mcs::MCS_POLL));
    return true;
}
