// The exchange above the link: the reply dispatcher with its unit-id check, the connect
// handshake, and the multi-step exchanges (the parameter read after connecting, preset store
// and recall, whole-unit upload and download, the preset-file stream, channel copy and
// re-read).
#include "session/DeviceExchange.h"
#include "device/ChangeNames.h"
#include "device/LUnitControl.h"
#include "device/McsCommands.h"
#include "device/PresetBlock.h"
#include "platform/Environment.h"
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
constexpr int StepWatchMs = 100; // how often a waiting chain looks at its link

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
    connect(tmUnlockPrompt_, &QTimer::timeout, this, &DeviceExchange::tmUnlockPromptTimer);
    tmStepWatch_ = MakeOneShotTimer(this, "tmStepWatch", StepWatchMs);
    tmStepWatch_->setSingleShot(false);
    connect(tmStepWatch_, &QTimer::timeout, this, &DeviceExchange::tmStepWatchTimer);
}

DeviceExchange::~DeviceExchange() = default;

void DeviceExchange::sendAlways(const LCmd& frame) {
    handWatched({}, frame, Send::AlwaysQueue);
}

void DeviceExchange::sendReplacing(const LCmd& frame) {
    handWatched({}, frame, Send::ReplaceWaiting);
}

std::uint64_t DeviceExchange::hand(const FrameChange& operation, const LCmd& frame, int queueFlag) {
    if (operation.number != 0)
        sink_.SendStep(frame, operation);
    else
        sink_.SendCommand(frame, queueFlag, Send::WireFrame);
    return sink_.LastHandedTicket();
}

void DeviceExchange::handWatched(const FrameChange& operation, const LCmd& frame, int queueFlag) {
    const std::uint64_t ticket = hand(operation, frame, queueFlag);
    watch_.watch({frame, operation}, ticket);
    EnableTimer(tmStepWatch_);
}

bool DeviceExchange::waitsForReply() const {
    const bool ackAwaited = AckAction != AckNone && AckAction != AckUnlockPending;
    return awaited_.code != 0 || ackAwaited ||
           (PresetFileSend == PresetFileStreaming && presetFileOnline_);
}

// While a chain waits for a reply the watch looks at the link (StepWatch has the rule); a
// pending password prompt waits for the user, not for the link.
void DeviceExchange::tmStepWatchTimer() {
    const std::optional<ExchangeSink::LinkWait> link =
        watch_.watching() && waitsForReply() ? sink_.LinkWaitFor(watch_.ticket()) : std::nullopt;
    if (!link) {
        tmStepWatch_->stop();
        watch_.stop();
        return;
    }
    const StepWatch::Link seen{link->holdsStep,
                               std::max(1, Environment::get().scaleMs(link->timeoutMs)),
                               link->maxResends};
    switch (watch_.look(Environment::get().nowMs(), seen)) {
    case StepWatch::Action::Wait:
        break;
    case StepWatch::Action::AskAgain: {
        const StepWatch::Step step = watch_.step();
        watch_.askedAgain(hand(step.change, step.request, Send::AlwaysQueue));
        break;
    }
    case StepWatch::Action::EndLink:
        tmStepWatch_->stop();
        sink_.EndLinkUnanswered();
        break;
    }
}

bool DeviceExchange::chainRunning() const {
    return AckAction != AckNone || PresetFileSend != 0 || progressShown_;
}

// What a chain names when its link ends, beyond the frames the link holds (the link names
// those itself, written or not). Each says only what is known:
//
//   chain          while                                  names              outcome
//   store          the name waits for its acknowledgement preset Un store    not sent: the store
//                                                                            frame never left
//   unit download  the start waits for its acknowledgement unit download of  not sent: only the
//                                                         its file           start left, the
//                                                                            link names it
//   unit download  from the start's acknowledgement until  unit download of  presets emptied
//                  the last record is written             its file
//   preset file    streamed online, until its sync reply  preset file        what its frames
//                                                                            tell: the link
//                                                                            holds them
//   unit upload    presets are left to read               unit upload        no file written
//   recall, copy   from their acknowledgement until the   preset Un recall,  not read back: the
//                  last block of the read that follows   the copy           processor has it,
//                                                                            the screen may not
//   Link -> Set    from the first reply of its re-read    link selection     the same
//                  until the last block
// Before that, a recall's or a copy's own frame is the link's to name, and Link -> Set's masks
// and copies each are; an acknowledgement the link cannot vouch for leaves the recall or copy
// its frame's to tell (the report). Each carries the number its frames carry, so that the
// report names it and them once.
std::vector<UnfinishedOperation> DeviceExchange::UnfinishedOperations() const {
    std::vector<UnfinishedOperation> operations;
    const auto unfinished = [&](const FrameChange& op, Outcome outcome) {
        operations.push_back({op, outcome});
    };
    if (AckAction == AckStoreSend) unfinished(store_, Outcome::NotSent);
    if (DownloadSlot >= 1 && DownloadSlot <= UnitImageRecords)
        unfinished(download_,
                   AckAction == AckDownloadInfo ? Outcome::NotSent : Outcome::PresetsEmptied);
    if (PresetFileSend == PresetFileStreaming && presetFileOnline_)
        unfinished(presetFile_, Outcome::NotSent);
    if (UploadSlot >= 1 && UploadSlot <= LastSlot) unfinished(upload_, Outcome::NoFileWritten);
    if (readBack_.number != 0 && readBackStarted_) unfinished(readBack_, Outcome::NotReadBack);
    return operations;
}

FrameChange DeviceExchange::operationNamed(const LCmd& frame) {
    return {FrameChange::newNumber(),
            ChangeNames::of(LCmd::BuildFrame(frame, Send::WireFrame)).value(), true};
}

void DeviceExchange::readAfter(const FrameChange& operation, bool ownFrame) {
    readBack_ = operation;
    readBackOwnFrame_ = ownFrame;
    readBackStarted_ = false;
}

void DeviceExchange::readStarted() {
    if (readBack_.number != 0) readBackStarted_ = true;
}

// ---- the dispatcher ----------------------------------------------------------------------

void DeviceExchange::TakeFrame(const BSTM& bytes) {
    try {
        dispatch(bytes);
    } catch (const std::exception& e) {
        // A reply too short for its handler: the chain that waited on it ends cleanly.
        const bool wasRunning = chainRunning();
        ClearPendingChains();
        if (wasRunning) endChain(ChainEnd::Failed);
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
        OnAck();
        break;
    case Mcs::REPLY_SYNC:
        OnSyncReply();
        break;
    case Mcs::REPLY_CONNECT:
        OnConnectReply();
        break;
    case Mcs::REPLY_IDENTIFY:
        emit identifyReplied();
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
    AckAction = AckNone;
    awaitingLockStatus_ = false;
    awaited_ = {};
    PresetFileSend = 0;
    presetFileOnline_ = false;
    UploadSlot = 0;
    DownloadSlot = 0;
    tmUnlockPrompt_->stop();
    tmStepWatch_->stop();
    watch_.stop();
    progressShown_ = false;
    readAfter({}, false);
    emit chainsCleared();
}

// ---- the connect handshake -----------------------------------------------------------------

void DeviceExchange::OnConnectReply() {
    connecting_ = false;
    online_ = true;
    emit onlineChanged();
    sendAlways(CM_MCS_CMD(id(), Mcs::MCS_IDENTIFY));
    sink_.SetLinkPollPause(0);
    sink_.SetLinkRetries(2);
    sink_.SetLinkTimeout(HandshakeTimeoutMs);
}

void DeviceExchange::OnIdentifyReply(const BSTM& payload) {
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

void DeviceExchange::OnLockStatusReply(const BSTM& payload) {
    // The link re-sends an answered request after a time-out and the processor answers
    // again: only the first answer counts, and none while the unlock prompt is pending or
    // open (re-arming it would open the modal prompt over itself).
    const bool promptPendingOrOpen = tmUnlockPrompt_->isActive() || unlockPromptOpen_;
    if (!awaitingLockStatus_ || promptPendingOrOpen) return;
    awaitingLockStatus_ = false;
    if (PayloadByte(payload, 5) != 0) {
        AckAction = AckUnlockPending;
        EnableTimer(tmUnlockPrompt_);
        return;
    }
    sendReplacing(CM_MCS_CMD(id(), Mcs::MCS_GET_PRESET_FLAGS));
    awaited_ = {Mcs::REPLY_PRESET_FLAGS, -1};
}

void DeviceExchange::tmUnlockPromptTimer() {
    tmUnlockPrompt_->stop();
    if (AckAction == AckUnlockPending) emit unlockPromptRequested();
}

void DeviceExchange::SetUnlockPromptOpen(bool open) {
    unlockPromptOpen_ = open;
}

void DeviceExchange::UnlockPromptShown() {
    // The pending state has done its work and must not linger into later acknowledgements.
    if (AckAction == AckUnlockPending) AckAction = AckNone;
}

// ---- acknowledgements ----------------------------------------------------------------------

void DeviceExchange::OnAck() {
    switch (AckAction) {
    case AckRecallRead:
        if (readBackOwnFrame_) readStarted();
        chainTimeout(ReadTimeoutMs);
        request(CM_MCS_CMD(id(), Mcs::MCS_READ_PARAMETERS, 0), Mcs::MCS_PARAMETER_BLOCK, 0);
        AckAction = AckNone;
        break;
    case AckStoreSend:
        chainTimeout(StoreTimeoutMs);
        sendStep(store_, CM_MCS_CMD(id(), Mcs::MCS_STORE_PRESET, std::uint8_t(storeSlot_)));
        AckAction = AckStoreDone;
        emit progressMoved(1);
        break;
    case AckReadStoredPreset:
        chainTimeout(ReadTimeoutMs);
        requestStep(upload_, CM_MCS_CMD(id(), Mcs::MCS_READ_PRESET_BLOCK, 0),
                    Mcs::REPLY_PRESET_BLOCK, 0);
        AckAction = AckNone;
        break;
    case AckDownloadRecord:
        AckAction = AckNone;
        DownloadNextRecord(DownloadSlot);
        break;
    case AckReread:
        if (readBackOwnFrame_) readStarted();
        chainTimeout(ReadTimeoutMs);
        request(CM_MCS_CMD(id(), Mcs::MCS_GET_PRESET_FLAGS), Mcs::REPLY_PRESET_FLAGS, -1);
        AckAction = AckNone;
        break;
    case AckStoreDone:
        // Stored: from here the header shows the slot and its name.
        currentPreset_ = storeSlot_;
        currentPresetName_ = storeName_;
        model_.SetPresetUsed(storeSlot_ - 1);
        model_.SetPresetName(storeName_);
        emit presetLabelsChanged();
        emit progressMoved(-1);
        AckAction = AckNone;
        endChain(ChainEnd::Polled);
        break;
    case AckDownloadInfo:
        AckAction = AckDownloadRecord;
        sendStep(download_, CM_MCS_WRITE_EEPROM(id(), 1, 18, UnitFileInfo.data() + 1));
        break;
    case AckUnlockPending: // the password prompt still opens: an acknowledgement does not cancel it
        break;
    default:
        AckAction = AckNone;
        if (PresetFileSend == PresetFileStreaming) emit progressAdvanced();
        break;
    }
}

void DeviceExchange::OnSyncReply() {
    if (PresetFileSend != PresetFileStreaming) return;
    PresetFileSend = 0;
    presetFileOnline_ = false;
    endChain(ChainEnd::Streamed);
}

void DeviceExchange::chainTimeout(int ms) {
    if (waitsForReply()) sink_.SetLinkTimeout(ms);
}

void DeviceExchange::endChain(ChainEnd end) {
    if (connected_) sink_.SetLinkTimeout(onlineTimeoutMs_);
    if (end == ChainEnd::Polled) sendReplacing(CM_MCS_CMD(id(), Mcs::MCS_POLL));
    if (end != ChainEnd::Failed) closeProgress();
    if (end == ChainEnd::Reset || (end == ChainEnd::Failed && !online_)) return;
    sink_.StartMeters();
}

void DeviceExchange::request(const LCmd& frame, int code, int index) {
    sendAlways(frame);
    awaited_ = {code, index};
}

void DeviceExchange::sendStep(const FrameChange& operation, const LCmd& frame) {
    handWatched(operation, frame, Send::AlwaysQueue);
}

void DeviceExchange::requestStep(const FrameChange& operation, const LCmd& frame, int code,
                                 int index) {
    sendStep(operation, frame);
    awaited_ = {code, index};
}

bool DeviceExchange::isAwaited(int code, int index) const {
    return awaited_.code == code && (awaited_.index < 0 || awaited_.index == index);
}

// ---- the parameter read ----------------------------------------------------------------------

void DeviceExchange::OnPresetFlagsReply(const BSTM& payload) {
    // The flags start a read: taken unless another chain waits for a reply of its own.
    if (awaited_.code != 0 && awaited_.code != Mcs::REPLY_PRESET_FLAGS) return;
    RequirePayload(payload, PresetNames);
    readStarted();
    currentPresetName_.reset();
    request(CM_MCS_CMD(id(), Mcs::MCS_GET_PRESET_NUMBER), Mcs::REPLY_PRESET_NUMBER, -1);
    model_.SetPresetUsedFlags(payload);
    model_.ResetPresetNames();
    startProgress(Chain::ParameterRead, ParameterBlocks);
}

void DeviceExchange::OnCurrentPresetReply(std::uint8_t preset) {
    if (!isAwaited(Mcs::REPLY_PRESET_NUMBER, -1)) return;
    currentPreset_ = preset;
    request(CM_MCS_CMD(id(), Mcs::MCS_GET_PRESET_NAME, 0), Mcs::REPLY_PRESET_NAME, 0);
}

void DeviceExchange::OnPresetNameReply(const BSTM& payload) {
    const int i = PayloadByte(payload, 0);
    if (i > PresetNames || !isAwaited(Mcs::REPLY_PRESET_NAME, i)) return;
    RequirePayload(payload, 15);
    if (i + 1 <= PresetNames) model_.SetPresetListName(i + 1, payload);
    // The header pairs the current number with the name the processor lists for it.
    if (i + 1 == currentPreset_)
        currentPresetName_ = BSTM(payload.begin() + 1, payload.begin() + 1 + Preset::NameSize);
    if (i + 1 >= PresetNames) {
        request(CM_MCS_CMD(id(), Mcs::MCS_READ_PARAMETERS, 0), Mcs::MCS_PARAMETER_BLOCK, 0);
    } else {
        request(CM_MCS_CMD(id(), Mcs::MCS_GET_PRESET_NAME, std::uint8_t(i + 1)),
                Mcs::REPLY_PRESET_NAME, i + 1);
    }
}

void DeviceExchange::OnParamBlockReply(const BSTM& payload) {
    const int k = PayloadByte(payload, 0);
    if (!isAwaited(Mcs::MCS_PARAMETER_BLOCK, k)) return;
    readStarted();
    model_.ReceiveParameterPacket(payload);
    if (k < ParameterBlocks - 1) {
        request(CM_MCS_CMD(id(), Mcs::MCS_READ_PARAMETERS, std::uint8_t(k + 1)),
                Mcs::MCS_PARAMETER_BLOCK, k + 1);
        emit progressMoved(k);
        return;
    }
    awaited_ = {};
    readAfter({}, false);
    emit progressMoved(ParameterBlocks);
    endChain(ChainEnd::Polled);
    emit modelChanged();
    emit readFinished();
}

// ---- store and recall ------------------------------------------------------------------------

void DeviceExchange::RecallPreset(int preset) {
    if (!online_ || preset < 0 || preset > LastSlot) return;
    AckAction = AckRecallRead;
    awaited_ = {};
    sink_.StopMeters();
    chainTimeout(StoreTimeoutMs);
    currentPreset_ = preset;
    currentPresetName_.reset(); // the recalled image brings its own name
    const CM_MCS_CMD recall(id(), Mcs::MCS_RECALL_PRESET, std::uint8_t(preset));
    const FrameChange operation = operationNamed(recall);
    readAfter(operation, true);
    sendStep(operation, recall);
    startProgress(Chain::Recall, ParameterBlocks);
}

void DeviceExchange::StorePreset(int slot, const std::uint8_t* name14) {
    if (!online_ || slot < 0 || slot >= LastSlot) return;
    AckAction = AckStoreSend;
    awaited_ = {};
    sink_.StopMeters();
    // The header keeps the preset it shows until the processor has stored this one.
    storeSlot_ = slot + 1;
    storeName_.assign(name14, name14 + Preset::NameSize);
    store_ = operationNamed(CM_MCS_CMD(id(), Mcs::MCS_STORE_PRESET, std::uint8_t(storeSlot_)));
    chainTimeout(StoreTimeoutMs);
    sendStep(store_, CM_MCS_PRESETNAME(id(), storeName_.data()));
    startProgress(Chain::Store, 2);
}

// ---- upload ------------------------------------------------------------------------------------

void DeviceExchange::UploadUnit() {
    if (!online_) {
        emit informationRequested("SID_INFO_CON_FIRST");
        return;
    }
    int used = 0;
    UploadSlot = 0;
    for (int i = 0; i < LastSlot; ++i) {
        if (!model_.IsPresetUsed(i)) continue;
        if (used++ == 0) UploadSlot = i + 1;
    }
    if (used == 0) {
        emit informationRequested("SID_INFO_NO_SAVE_EXIST");
        return;
    }
    sink_.StopMeters();
    upload_ = {FrameChange::newNumber(), ChangeNames::unitUpload(), false}; // it only reads
    requestStep(upload_, CM_MCS_READ_EEPROM(id(), 0, 19), Mcs::REPLY_READ_EEPROM, -1);
    startProgress(Chain::Upload, used);
}

void DeviceExchange::OnEepromReply(const BSTM& payload) {
    if (!isAwaited(Mcs::REPLY_READ_EEPROM, -1)) return;
    awaited_ = {};
    model_.SetDeviceInfo(payload);
    SelectStoredPreset(UploadSlot);
}

void DeviceExchange::SelectStoredPreset(int n) {
    if (n < 1 || n > LastSlot) return;
    AckAction = AckReadStoredPreset;
    awaited_ = {};
    sendStep(upload_, CM_MCS_CMD(id(), Mcs::MCS_SELECT_PRESET, std::uint8_t(n)));
}

void DeviceExchange::OnStoredBlockReply(const BSTM& payload) {
    const int k = PayloadByte(payload, 0);
    if (UploadSlot < 1 || UploadSlot > LastSlot) return; // no upload is running
    if (!isAwaited(Mcs::REPLY_PRESET_BLOCK, k)) return;
    model_.ReceivePresetPacket(UploadSlot, payload);
    if (k < PresetBlocks - 1) {
        requestStep(upload_, CM_MCS_CMD(id(), Mcs::MCS_READ_PRESET_BLOCK, std::uint8_t(k + 1)),
                    Mcs::REPLY_PRESET_BLOCK, k + 1);
        return;
    }
    awaited_ = {};
    do {
        ++UploadSlot;
    } while (UploadSlot < PastLastSlot && !model_.IsPresetUsed(UploadSlot - 1));
    if (UploadSlot < PastLastSlot) {
        AckAction = AckReadStoredPreset;
        emit progressAdvanced();
        sendStep(upload_, CM_MCS_CMD(id(), Mcs::MCS_SELECT_PRESET, std::uint8_t(UploadSlot)));
        return;
    }
    endChain(ChainEnd::Polled);
    emit uploadFinished();
}

// ---- download ----------------------------------------------------------------------------------

void DeviceExchange::DownloadUnit(const UnitFileImage& image, const QString& fileName) {
    UnitFileInfo = image.info;
    UnitImage = {};
    std::copy(image.records.begin(), image.records.end(), UnitImage.begin());
    DownloadSlot = 1;
    sink_.StopMeters();
    AckAction = AckDownloadInfo;
    awaited_ = {};
    chainTimeout(StoreTimeoutMs);
    download_ = {FrameChange::newNumber(), ChangeNames::unitFileDownload(fileName), true};
    sendStep(download_, CM_MCS_CMD(id(), Mcs::MCS_DOWNLOAD_START));
    int stored = 0;
    for (int r = 0; r < LastSlot; ++r)
        if (isDownloadable(UnitImage[r])) ++stored;
    startProgress(Chain::Download, stored);
}

void DeviceExchange::DownloadNextRecord(int record) {
    if (record < 1 || record > UnitImageRecords) return; // no download is running
    DownloadSlot = record;
    while (DownloadSlot <= UnitImageRecords) {
        const auto& rec = UnitImage[DownloadSlot - 1];
        if (isDownloadable(rec)) {
            std::copy(rec.begin() + 1, rec.begin() + 1 + DownloadBlockBytes, DownloadBlock.begin());
            requestStep(download_,
                        CM_MCS_DOWNLOAD(id(), std::uint8_t(rec[0] - 1), 0, DownloadBlockBytes,
                                        DownloadBlock.data()),
                        Mcs::REPLY_DOWNLOAD, 0);
            return;
        }
        ++DownloadSlot;
    }
    finishDownload();
}

void DeviceExchange::OnDownloadReply(const BSTM& payload) {
    const int b = PayloadByte(payload, 0);
    if (DownloadSlot < 1 || DownloadSlot > UnitImageRecords) return; // no download is running
    if (!isAwaited(Mcs::REPLY_DOWNLOAD, b)) return;
    if (b < DownloadBlocks - 1) {
        const auto& rec = UnitImage[DownloadSlot - 1];
        const int from = 1 + DownloadBlockBytes * (b + 1);
        std::copy(rec.begin() + from, rec.begin() + from + DownloadBlockBytes,
                  DownloadBlock.begin());
        // Every block goes to the preset that block 0 went to: the record's own number.
        requestStep(download_,
                    CM_MCS_DOWNLOAD(id(), std::uint8_t(rec[0] - 1), std::uint8_t(b + 1),
                                    DownloadBlockBytes, DownloadBlock.data()),
                    Mcs::REPLY_DOWNLOAD, b + 1);
        return;
    }
    awaited_ = {};
    emit progressAdvanced();
    ++DownloadSlot;
    if (DownloadSlot > UnitImageRecords)
        finishDownload();
    else
        DownloadNextRecord(DownloadSlot);
}

void DeviceExchange::finishDownload() {
    DownloadSlot = 0;
    AckAction = AckNone;
    awaited_ = {};
    endChain(ChainEnd::Reset);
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

bool DeviceExchange::StreamPresetFile(const PresetFileBody& body, const QString& fileName) {
    // Marked before the model sends the file's frames, which belong to the stream.
    PresetFileSend = PresetFileStreaming;
    presetFileOnline_ = online_;
    chainTimeout(PresetStreamTimeoutMs);
    if (online_) sink_.StopMeters();
    // The file's frames, its link masks first, are the one operation the user asked for.
    presetFile_ = {FrameChange::newNumber(), ChangeNames::presetFile(fileName), true};
    if (!model_.ApplyPresetStream(body, presetFile_)
             .ok()) { // refused: nothing stored, nothing sent
        PresetFileSend = 0;
        presetFileOnline_ = false;
        endChain(ChainEnd::Failed);
        return false;
    }
    presetFileName_ = fileName;
    currentPresetName_.reset(); // the header shows the file's name
    if (online_) {
        sendAlways(CM_MCS_CMD(id(), Mcs::MCS_SYNC));
        // The progress window runs modally: the stream may have ended when it returns, and its
        // time-outs below then set nothing.
        startProgress(Chain::PresetFile, PresetStreamProgressMax);
    }
    sendAlways(CM_MCS_CMD(id(), Mcs::MCS_SYNC));
    chainTimeout(PresetStreamTimeoutMs);
    // The views reload from the model; they send nothing while they are filled.
    emit modelChanged();
    sink_.StartMeters();
    chainTimeout(AfterStreamTimeoutMs);
    return true;
}

bool DeviceExchange::RequestChannelCopy(int src, int dst, bool refresh) {
    if (!online_) return false;
    const CM_MCS_CMD copy(id(), Mcs::MCS_COPY_CHANNEL, std::uint8_t(src), std::uint8_t(dst));
    const FrameChange operation = operationNamed(copy);
    if (refresh) {
        AckAction = AckReread;
        readAfter(operation, true);
    }
    sendStep(operation, copy);
    return true;
}

bool DeviceExchange::RequestReread() {
    if (!online_) return false;
    sink_.PauseMeters();
    AckAction = AckReread;
    readAfter({FrameChange::newNumber(), ChangeNames::linkSelection(), true}, false);
    sendAlways(CM_MCS_CMD(id(), Mcs::MCS_POLL));
    return true;
}
