// The File menu: preset files (*.prs) and whole-unit files (*.unt).
#include "app/TfmMain.h"
#include "device/LUnitControl.h"
#include "device/McsCommands.h"
#include "device/PresetFile.h"
#include "platform/Environment.h"
#include "platform/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

namespace {
constexpr const char* PresetFilter = "*.prs (*.prs)";
constexpr const char* UnitFilter = "*.unt (*.unt)";
constexpr int PresetStreamTimeoutMs = 50000;
constexpr int PresetStreamProgressMax = 190;
constexpr int AfterStreamTimeoutMs = 5000;

void restoreWorkingFolder() {
    QDir::setCurrent(QCoreApplication::applicationDirPath());
}
} // namespace

void TfmMain::OpenClick() {
    SetBulkUpdate(1);
    OpenPresetFile();
    SetBulkUpdate(0);
}

void TfmMain::SaveClick() {
    SavePresetFile();
}

void TfmMain::UploadClick() {
    UploadUnit();
}

void TfmMain::DownloadClick() {
    DownloadUnitFile();
}

void TfmMain::SavePresetFile() {
    const QString chosen = Environment::get().chooseSaveFile(this, QString(), PresetFilter);
    if (!chosen.isEmpty()) {
        const FileResult r = Model->SavePresetFile(TextCodec::WideToAnsi(chosen));
        if (!r.ok())
            Environment::get().showMessage(this, Translate("SID_INFO_TITLE"),
                                           QString::fromStdString(r.text));
    }
    restoreWorkingFolder();
}

void TfmMain::OpenPresetFile() {
    const QString chosen = Environment::get().chooseOpenFile(this, QString(), PresetFilter);
    if (chosen.isEmpty()) return;
    PresetFileBody body{};
    if (!ReadPresetFile(TextCodec::WideToAnsi(chosen), body).ok()) {
        showInformation("SID_INFO_ERROR_FILE");
        return;
    }
    SetLinkTimeout(PresetStreamTimeoutMs);
    if (Online == 1) StopMeters();
    if (!Model->ApplyPresetStream(body).ok()) { // refused: nothing stored, nothing sent
        SetLinkTimeout(AfterStreamTimeoutMs);
        if (Online == 1) StartMeters();
        showInformation("SID_INFO_ERROR_FILE");
        return;
    }
    PresetFileSend = PresetFileStreaming;
    if (Online == 1) {
        SendCommand(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_SYNC), Send::AlwaysQueue, Send::WireFrame);
        progressStart("SID_DOWNLOAD_PRESET", PresetStreamProgressMax);
        progressShowModal();
    }
    SendCommand(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_SYNC), Send::AlwaysQueue, Send::WireFrame);
    BulkUpdate = 1;
    SetLinkTimeout(PresetStreamTimeoutMs);
    RefreshAll(Model);
    BulkUpdate = 0;
    StartMeters();
    SetLinkTimeout(AfterStreamTimeoutMs);
    EnableTimer(tmOpenDoc);
}

void TfmMain::tmOpenDocTimer() {
    tmOpenDoc->stop();
    rzbMuteClick(0); // stores and sends InA's mute state again
}

void TfmMain::DownloadUnitFile() {
    if (Online != 1) {
        showInformation("SID_INFO_CON_FIRST");
        return;
    }
    const QString chosen = Environment::get().chooseOpenFile(this, QString(), UnitFilter);
    if (chosen.isEmpty()) return;
    UnitFileImage image;
    if (!ReadUnitFile(TextCodec::WideToAnsi(chosen), image).ok()) {
        showInformation("SID_INFO_ERROR_DOWNLAOD");
        return;
    }
    UnitFileInfo = image.info;
    UnitImage = {};
    std::copy(image.records.begin(), image.records.end(), UnitImage.begin());
    DownloadUnit();
}

void TfmMain::tmUploadTimer() {
    tmUpload->stop();
    const QString chosen = Environment::get().chooseSaveFile(this, QString(), UnitFilter);
    if (!chosen.isEmpty()) {
        const FileResult r = Model->SaveUnitFile(TextCodec::WideToAnsi(chosen));
        if (!r.ok())
            Environment::get().showMessage(this, Translate("SID_INFO_TITLE"),
                                           QString::fromStdString(r.text));
    }
    restoreWorkingFolder();
    QTimer::singleShot(Environment::get().scaleMs(300), this, [this] { StartMeters(); });
}
