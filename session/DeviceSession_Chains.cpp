// Multi-step exchanges: the parameter read after connecting, preset store and recall,
// whole-unit upload and download, and the preset-file stream. Each step runs in a reply
// handler; a plain acknowledgement carries nothing, so AckAction names what it does.
#include "device/LUnitControl.h"
#include "device/McsCommands.h"
#include "device/PresetBlock.h"
#include "session/DeviceSession.h"
#include "session/Payload.h"

#include <QTimer>

namespace {
constexpr int ParameterBlocks = 13; // blocks 0..12 of a parameter dump
constexpr int PresetBlocks = 12;    // blocks 0..11 of a stored preset
constexpr int PresetNames = 30;
constexpr int LastSlot = 30;
constexpr int PastLastSlot = LastSlot + 1; // an upload has passed the last slot
constexpr int StoredMarker = 0xFF;         // byte 0 of a stored preset in use
constexpr int ReadTimeoutMs = 5000;
constexpr int StoreTimeoutMs = 10000;

// A record goes to the processor when it holds a stored preset and names a slot it has; a
// record naming any other slot is skipped (and not counted in the progress).
bool isDownloadable(const UnitFileRecord& rec) {
    // Byte 0 is the record's slot number and byte 1 the in-use marker. For example, a record
    // starting {5, 0xFF} goes to slot 5, while a record starting {31, 0xFF} or {5, 0x00} is
    // skipped. The zeroed records that DownloadUnit leaves past the end of a short image are
    // skipped too.
    return rec[1] == StoredMarker && rec[0] >= 1 && rec[0] <= LastSlot;
}
} // namespace

// An acknowledgement is matched to the AckAction set by whoever sent the acknowledged frame. Each
// case either clears it or sets the next step, so a repeated acknowledgement falls to the default
// case and does not advance a chain twice.
void DeviceSession::OnAck() {
    const int step = AckAction;
    switch (step) {
    // The recall was acknowledged, so the parameter read starts at block 0, and OnParamBlockReply
    // carries it through block 12.
    case AckRecallRead:
        SetLinkTimeout(ReadTimeoutMs);
        request(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_READ_PARAMETERS, 0), Mcs::MCS_PARAMETER_BLOCK,
                0);
        AckAction = AckNone;
        break;
    // StorePreset sent the name first; now the store itself goes out for CurrentPreset (already
    // the 1-based number), and its acknowledgement lands in AckStoreDone.
    case AckStoreSend:
        SetLinkTimeout(StoreTimeoutMs);
        sendAlways(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_STORE_PRESET, std::uint8_t(CurrentPreset)));
        AckAction = AckStoreDone;
        emit progressMoved(1);
        break;
    // The preset select was acknowledged; block 0 of that preset is read, and OnStoredBlockReply
    // asks for the rest.
    case AckReadStoredPreset:
        SetLinkTimeout(ReadTimeoutMs);
        request(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_READ_PRESET_BLOCK, 0), Mcs::REPLY_PRESET_BLOCK,
                0);
        AckAction = AckNone;
        break;
    // AckAction is cleared before the call because DownloadNextRecord may finish the download at
    // once when no record is downloadable.
    case AckDownloadRecord:
        AckAction = AckNone;
        DownloadNextRecord(DownloadSlot);
        break;
    // The flags reply starts the whole read again: current preset, all 30 names, then the 13
    // parameter blocks.
    case AckReread:
        SetLinkTimeout(ReadTimeoutMs);
        request(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_GET_PRESET_FLAGS), Mcs::REPLY_PRESET_FLAGS, -1);
        AckAction = AckNone;
        break;
    case AckStoreDone:
        emit progressMoved(-1);
        SendCommand(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_POLL), Send::ReplaceWaiting,
                    Send::WireFrame);
        closeProgress();
        StartMeters();
        AckAction = AckNone;
        break;
    // The download start was acknowledged; 18 bytes of the file info, from its second byte on, are
    // written, and that write's acknowledgement starts the records at DownloadSlot 1.
    case AckDownloadInfo:
        AckAction = AckDownloadRecord;
        sendAlways(CM_MCS_WRITE_EEPROM(GetDeviceId(), 1, 18, UnitFileInfo.data() + 1));
        break;
    case AckUnlockPending: // the password prompt still opens: an acknowledgement does not cancel it
        break;
    // While a preset file streams, every plain acknowledgement counts as one progress step toward
    // PresetStreamProgressMax.
    default:
        AckAction = AckNone;
        if (PresetFileSend == PresetFileStreaming) emit progressAdvanced();
        break;
    }
}

// StreamPresetFile can send two syncs. The first sync reply ends the stream, and the second finds
// PresetFileSend already 0 and returns.
void DeviceSession::OnSyncReply() {
    if (PresetFileSend != PresetFileStreaming) return;
    PresetFileSend = 0;
    closeProgress();
    StartMeters();
}

// Handlers drop any reply that does not match Awaited, so a stray or repeated reply cannot move a
// chain forward.
void DeviceSession::request(const LCmd& frame, int code, int index) {
    sendAlways(frame);
    Awaited = {code, index};
}

// An awaited index of -1 accepts any index. For example, with Awaited {REPLY_PRESET_NAME, 3}, only
// a name reply whose byte 0 is 3 passes.
bool DeviceSession::isAwaited(int code, int index) const {
    return Awaited.code == code && (Awaited.index < 0 || Awaited.index == index);
}

void DeviceSession::OnPresetFlagsReply(const BSTM& payload) {
    // The flags start a read: taken unless another chain waits for a reply of its own.
    if (Awaited.code != 0 && Awaited.code != Mcs::REPLY_PRESET_FLAGS) return;
    // One flag byte per preset is needed.
    RequirePayload(payload, PresetNames);
    request(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_GET_PRESET_NUMBER), Mcs::REPLY_PRESET_NUMBER, -1);
    Model->SetPresetUsedFlags(payload);
    Model->ResetPresetNames();
    // The progress counts only the 13 parameter blocks; the name replies do not move it.
    startProgress("SID_UPLOAD_PARAMETER", ParameterBlocks);
    emit progressShowRequested(ProgressShow::ModalLater);
}

void DeviceSession::OnCurrentPresetReply(std::uint8_t preset) {
    if (!isAwaited(Mcs::REPLY_PRESET_NUMBER, -1)) return;
    CurrentPreset = preset;
    request(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_GET_PRESET_NAME, 0), Mcs::REPLY_PRESET_NAME, 0);
}

// The reply for index i fills list entry i+1, so indexes 0..29 fill entries 1..30. After index 29
// (entry 30), the parameter read begins instead of another name request.
void DeviceSession::OnPresetNameReply(const BSTM& payload) {
    const int i = PayloadByte(payload, 0);
    if (i > PresetNames || !isAwaited(Mcs::REPLY_PRESET_NAME, i)) return;
    RequirePayload(payload, 15);
    if (i + 1 <= PresetNames) Model->SetPresetListName(i + 1, payload);
    if (i + 1 >= PresetNames) {
        request(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_READ_PARAMETERS, 0), Mcs::MCS_PARAMETER_BLOCK,
                0);
    } else {
        request(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_GET_PRESET_NAME, std::uint8_t(i + 1)),
                Mcs::REPLY_PRESET_NAME, i + 1);
    }
}

// Both the connect read and a recall end here. Block k (0..11) asks for k+1 and moves the progress
// to k, and block 12 ends the read.
void DeviceSession::OnParamBlockReply(const BSTM& payload) {
    const int k = PayloadByte(payload, 0);
    if (!isAwaited(Mcs::MCS_PARAMETER_BLOCK, k)) return;
    Model->ReceiveParameterPacket(payload);
    if (k < ParameterBlocks - 1) {
        request(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_READ_PARAMETERS, std::uint8_t(k + 1)),
                Mcs::MCS_PARAMETER_BLOCK, k + 1);
        emit progressMoved(k);
        return;
    }
    Awaited = {};
    emit progressMoved(ParameterBlocks);
    SendCommand(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_POLL), Send::ReplaceWaiting, Send::WireFrame);
    closeProgress();
    emit modelChanged();
    StartMeters();
    emit readFinished();
}

// Presets 0..30 are accepted. Clearing Awaited drops late replies of an earlier chain; the
// recall's acknowledgement starts the parameter read.
void DeviceSession::RecallPreset(int preset) {
    if (Online != 1 || preset < 0 || preset > LastSlot) return;
    AckAction = AckRecallRead;
    Awaited = {};
    StopMeters();
    SetLinkTimeout(StoreTimeoutMs);
    CurrentPreset = preset;
    sendAlways(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_RECALL_PRESET, std::uint8_t(preset)));
    startProgress("SID_LOAD_PRESET", ParameterBlocks);
    emit progressShowRequested(ProgressShow::Modal);
}

// The slot is 0-based (0..29) and the processor's number is 1-based, so slot 4 is stored as preset
// 5. The name goes first, and the two acknowledgements drive the two progress steps. name14 must
// hold Preset::NameSize bytes.
void DeviceSession::StorePreset(int slot, const std::uint8_t* name14) {
    if (Online != 1 || slot < 0 || slot >= LastSlot) return;
    AckAction = AckStoreSend;
    Awaited = {};
    StopMeters();
    CurrentPreset = slot + 1;
    Model->SetPresetUsed(slot);
    Model->SetPresetName(BSTM(name14, name14 + Preset::NameSize));
    emit presetLabelsChanged();
    SetLinkTimeout(StoreTimeoutMs);
    sendAlways(CM_MCS_PRESETNAME(GetDeviceId(), Model->GetPresetName()));
    startProgress("SID_STORE_PRESET", 2);
    emit progressShowRequested(ProgressShow::Modal);
}

// Counts the used presets and remembers the first one's 1-based number. For example, flags set at
// indexes 2 and 7 give used 2 and UploadSlot 3. The device-info reply then selects that slot.
void DeviceSession::UploadUnit() {
    if (Online != 1) {
        emit informationRequested("SID_INFO_CON_FIRST");
        return;
    }
    int used = 0;
    UploadSlot = 0;
    for (int i = 0; i < LastSlot; ++i) {
        if (!Model->IsPresetUsed(i)) continue;
        if (used++ == 0) UploadSlot = i + 1;
    }
    if (used == 0) {
        emit informationRequested("SID_INFO_NO_SAVE_EXIST");
        return;
    }
    StopMeters();
    request(CM_MCS_READ_EEPROM(GetDeviceId(), 0, 19), Mcs::REPLY_READ_EEPROM, -1);
    startProgress("SID_UPLOAD_PRESET", used);
    emit progressShowRequested(ProgressShow::Modal);
}

void DeviceSession::OnEepromReply(const BSTM& payload) {
    if (!isAwaited(Mcs::REPLY_READ_EEPROM, -1)) return;
    Awaited = {};
    Model->SetDeviceInfo(payload);
    SelectStoredPreset(UploadSlot);
}

void DeviceSession::SelectStoredPreset(int n) {
    if (n < 1 || n > LastSlot) return;
    AckAction = AckReadStoredPreset;
    Awaited = {};
    sendAlways(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_SELECT_PRESET, std::uint8_t(n)));
}

// Blocks 0..11 of one preset come in order. After block 11, the next used preset is selected.
void DeviceSession::OnStoredBlockReply(const BSTM& payload) {
    const int k = PayloadByte(payload, 0);
    if (UploadSlot < 1 || UploadSlot > LastSlot) return; // no upload is running
    if (!isAwaited(Mcs::REPLY_PRESET_BLOCK, k)) return;
    Model->ReceivePresetPacket(UploadSlot, payload);
    if (k < PresetBlocks - 1) {
        request(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_READ_PRESET_BLOCK, std::uint8_t(k + 1)),
                Mcs::REPLY_PRESET_BLOCK, k + 1);
        return;
    }
    Awaited = {};
    // Steps to the next used slot, checking the model at UploadSlot-1. From 3 with index 7 used
    // next, it stops at 8; with none left it stops at 31. UploadSlot stays 31 afterwards, so the
    // guard above drops late blocks.
    do {
        ++UploadSlot;
    } while (UploadSlot < PastLastSlot && !Model->IsPresetUsed(UploadSlot - 1));
    if (UploadSlot < PastLastSlot) {
        AckAction = AckReadStoredPreset;
        // The progress advances for each finished preset but the last, whose completion closes the
        // progress instead.
        emit progressAdvanced();
        sendAlways(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_SELECT_PRESET, std::uint8_t(UploadSlot)));
        return;
    }
    SendCommand(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_POLL), Send::ReplaceWaiting, Send::WireFrame);
    closeProgress();
    emit uploadFinished();
    StartMeters();
}

// UnitImage is zeroed before the copy, so records the image lacks fail isDownloadable. The chain
// is: start, acknowledgement, info write, acknowledgement, then the records from DownloadSlot 1.
void DeviceSession::DownloadUnit(const UnitFileImage& image) {
    UnitFileInfo = image.info;
    UnitImage = {};
    std::copy(image.records.begin(), image.records.end(), UnitImage.begin());
    DownloadSlot = 1;
    StopMeters();
    SetLinkTimeout(StoreTimeoutMs);
    AckAction = AckDownloadInfo;
    Awaited = {};
    sendAlways(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_DOWNLOAD_START));
    int stored = 0;
    for (int r = 0; r < LastSlot; ++r)
        if (isDownloadable(UnitImage[r])) ++stored;
    emit downloadStarted();
    startProgress("SID_DOWNLOAD_PRESET", stored);
    emit progressShowRequested(ProgressShow::Modeless);
}

// Skips records that are not downloadable and sends block 0 of the first one from record on. If
// none is left, the download finishes.
void DeviceSession::DownloadNextRecord(int record) {
    if (record < 1 || record > UnitImageRecords) return; // no download is running
    DownloadSlot = record;
    while (DownloadSlot <= UnitImageRecords) {
        const auto& rec = UnitImage[DownloadSlot - 1];
        if (isDownloadable(rec)) {
            std::copy(rec.begin() + 1, rec.begin() + 1 + DownloadBlockBytes, DownloadBlock.begin());
            request(CM_MCS_DOWNLOAD(GetDeviceId(), std::uint8_t(rec[0] - 1), 0, DownloadBlockBytes,
                                    DownloadBlock.data()),
                    Mcs::REPLY_DOWNLOAD, 0);
            return;
        }
        ++DownloadSlot;
    }
    finishDownload();
}

// After block b is acknowledged, block b+1 is sent from byte 1 + DownloadBlockBytes*(b+1); with n
// bytes per block, block 1 starts at byte 1+n. After block DownloadBlocks-1, the next record
// starts.
void DeviceSession::OnDownloadReply(const BSTM& payload) {
    const int b = PayloadByte(payload, 0);
    if (DownloadSlot < 1 || DownloadSlot > UnitImageRecords) return; // no download is running
    if (!isAwaited(Mcs::REPLY_DOWNLOAD, b)) return;
    if (b < DownloadBlocks - 1) {
        const auto& rec = UnitImage[DownloadSlot - 1];
        const int from = 1 + DownloadBlockBytes * (b + 1);
        std::copy(rec.begin() + from, rec.begin() + from + DownloadBlockBytes,
                  DownloadBlock.begin());
        // Every block goes to the preset that block 0 went to: the record's own number.
        request(CM_MCS_DOWNLOAD(GetDeviceId(), std::uint8_t(rec[0] - 1), std::uint8_t(b + 1),
                                DownloadBlockBytes, DownloadBlock.data()),
                Mcs::REPLY_DOWNLOAD, b + 1);
        return;
    }
    Awaited = {};
    emit progressAdvanced();
    ++DownloadSlot;
    if (DownloadSlot > UnitImageRecords)
        finishDownload();
    else
        DownloadNextRecord(DownloadSlot);
}

// DownloadSlot 0 makes OnDownloadReply ignore late replies. The processor is then reset and the
// session asks to disconnect.
void DeviceSession::finishDownload() {
    DownloadSlot = 0;
    AckAction = AckNone;
    Awaited = {};
    closeProgress();
    emit downloadFinished();
    sendAlways(CM_MCS_MCU_RESET(GetDeviceId()));
    emit disconnectRequested();
}

// progressShown_ is what OnLinkFrame checks to tell whether a chain was running when a reply
// failed.
void DeviceSession::startProgress(const QString& statusKey, int maximum) {
    progressShown_ = true;
    emit progressStarted(statusKey, maximum);
}

void DeviceSession::closeProgress() {
    progressShown_ = false;
    emit progressClosed();
}

// Resets every chain's state, so any late reply fails its handler's guard and is dropped.
void DeviceSession::ClearPendingChains() {
    AckAction = AckNone;
    awaitingLockStatus_ = false;
    Awaited = {};
    PresetFileSend = 0;
    UploadSlot = 0;
    DownloadSlot = 0;
    tmUnlockPrompt->stop();
    progressShown_ = false;
    emit chainsCleared();
}

// ---- preset file, channel copy and re-read ---------------------------------------------------

namespace {
constexpr int PresetStreamTimeoutMs = 50000;
constexpr int PresetStreamProgressMax = 190;
constexpr int AfterStreamTimeoutMs = 5000;
} // namespace

// The long time-out is set before the model takes the file. A refused file restores the short
// time-out and the meters.
bool DeviceSession::StreamPresetFile(const PresetFileBody& body) {
    SetLinkTimeout(PresetStreamTimeoutMs);
    if (Online == 1) StopMeters();
    if (!Model->ApplyPresetStream(body).ok()) { // refused: nothing stored, nothing sent
        SetLinkTimeout(AfterStreamTimeoutMs);
        if (Online == 1) StartMeters();
        return false;
    }
    PresetFileSend = PresetFileStreaming;
    if (Online == 1) {
        sendAlways(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_SYNC));
        startProgress("SID_DOWNLOAD_PRESET", PresetStreamProgressMax);
        emit progressShowRequested(ProgressShow::Modal);
    }
    sendAlways(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_SYNC));
    // BulkUpdate is set only around the modelChanged signal.
    BulkUpdate = 1;
    SetLinkTimeout(PresetStreamTimeoutMs);
    emit modelChanged();
    BulkUpdate = 0;
    StartMeters();
    SetLinkTimeout(AfterStreamTimeoutMs);
    return true;
}

// With refresh, the copy's acknowledgement starts a full re-read through AckReread.
bool DeviceSession::RequestChannelCopy(int src, int dst, bool refresh) {
    if (Online != 1) return false;
    if (refresh) AckAction = AckReread;
    sendAlways(
        CM_MCS_CMD(GetDeviceId(), Mcs::MCS_COPY_CHANNEL, std::uint8_t(src), std::uint8_t(dst)));
    return true;
}

// The poll's acknowledgement starts the re-read through AckReread; the input-level timer is
// stopped first.
bool DeviceSession::RequestReread() {
    if (Online != 1) return false;
    tmInLevelDet->stop();
    AckAction = AckReread;
    sendAlways(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_POLL));
    return true;
}
