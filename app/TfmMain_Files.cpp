// The File menu: preset files (*.prs) and whole-unit files (*.unt).
#include "app/TfmMain.h"
#include "device/LUnitControl.h"
#include "device/PresetFile.h"
#include "dialogs/TfmInformation.h"
#include "platform/Environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {
constexpr const char* PresetFilter = "*.prs (*.prs)";
constexpr const char* UnitFilter = "*.unt (*.unt)";

// The path as the file system names it: UTF-8 on Linux. The GBK conversion is for texts
// sent to the processor only; applied to a path it breaks every non-ASCII folder name.
std::string filePath(const QString& chosen) {
    return QFile::encodeName(chosen).toStdString();
}

void restoreWorkingFolder() {
    QDir::setCurrent(QCoreApplication::applicationDirPath());
}

// The name a message gives a file: its name without the folder.
QString shownName(const std::string& path) {
    return QFileInfo(QFile::decodeName(path.c_str())).fileName();
}

// The writers save a chosen name under their own ("live.v2.unt" as "live.unt", "live" as
// "live.prs"), but the file dialog asked only about the chosen file. Replacing another file
// that exists is asked here, saying which name the file is saved under.
bool mayReplace(QWidget* parent, const Translator& texts, const std::string& chosen,
                const std::string& written) {
    if (written == chosen || !QFileInfo::exists(QFile::decodeName(written.c_str()))) return true;
    const QString name = shownName(written);
    return Environment::get().askYesNo(parent, texts.Translate("SID_FILE_SAVE_AS"),
                                       texts.Translate("SID_FILE_SAVED_AS").arg(name) + '\n' +
                                           texts.Translate("SID_FILE_EXISTS").arg(name) + '\n' +
                                           texts.Translate("SID_FILE_REPLACE"));
}

// Why the system refused a file, in the interface's language.
QString reasonText(FileReason reason, const Translator& texts) {
    switch (reason) {
    case FileReason::NotFound:
        return texts.Translate("SID_FILE_REASON_NOT_FOUND");
    case FileReason::NoSpace:
        return texts.Translate("SID_FILE_REASON_NO_SPACE");
    case FileReason::PermissionDenied:
        return texts.Translate("SID_FILE_REASON_PERMISSION");
    case FileReason::ReadOnly:
        return texts.Translate("SID_FILE_REASON_READ_ONLY");
    case FileReason::FolderMissing:
        return texts.Translate("SID_FILE_REASON_FOLDER_MISSING");
    case FileReason::None:
    case FileReason::Other:
        break;
    }
    return texts.Translate("SID_FILE_REASON_OTHER");
}

// The line under "Open File Error !!" or "Download File Error !!": why the file was refused.
QString refusedBecause(const FileResult& r, bool unitFile, const Translator& texts) {
    switch (r.error) {
    case FileError::WrongSize:
        return texts.Translate(unitFile ? "SID_FILE_WRONG_SIZE_UNIT" : "SID_FILE_WRONG_SIZE_PRESET")
            .arg(QString::number(r.expectedSize), QString::number(r.actualSize));
    case FileError::WrongTag:
        return texts.Translate(unitFile ? "SID_FILE_WRONG_TAG_UNIT" : "SID_FILE_WRONG_TAG_PRESET");
    default:
        return texts.Translate("SID_FILE_CANNOT_OPEN").arg(reasonText(r.reason, texts));
    }
}

// A refused file: the Parts' text (key) and, on a second line, why.
void tellRefused(TfmMain& main, const char* key, const FileResult& r, bool unitFile) {
    if (fmInformation)
        fmInformation->showMessage(main.Translate(key) + '\n' + refusedBecause(r, unitFile, main));
}

// A save that failed: the file by name, why, and that a file already there is unchanged
// (the new one is written beside it and replaces it only once whole).
QString notSaved(const FileResult& r, const std::string& written, bool existed,
                 const Translator& texts) {
    QString text =
        texts.Translate("SID_FILE_NOT_SAVED").arg(shownName(written), reasonText(r.reason, texts));
    if (existed) text += '\n' + texts.Translate("SID_FILE_OLD_KEPT");
    return text;
}

// Saves to the name the writer chose for what the user chose, once any other file there may
// be replaced, and tells a failure.
void saveAs(TfmMain& main, const QString& chosen, std::string (*savedName)(const std::string&),
            FileResult (LUnitControl::*save)(const std::string&) const) {
    const std::string path = filePath(chosen);
    const std::string written = savedName(path);
    if (chosen.isEmpty() || !mayReplace(&main, main, path, written)) return;
    const bool existed = QFileInfo::exists(QFile::decodeName(written.c_str()));
    const FileResult r = (main.model().*save)(path);
    if (!r.ok())
        Environment::get().showMessage(&main, main.Translate("SID_INFO_TITLE"),
                                       notSaved(r, written, existed, main));
}
} // namespace

void TfmMain::OpenClick() {
    session_->SetBulkUpdate(true);
    OpenPresetFile();
    session_->SetBulkUpdate(false);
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
    saveAs(*this, Environment::get().chooseSaveFile(this, QString(), PresetFilter), PresetFileName,
           &LUnitControl::SavePresetFile);
    restoreWorkingFolder();
}

void TfmMain::OpenPresetFile() {
    const QString chosen = Environment::get().chooseOpenFile(this, QString(), PresetFilter);
    if (chosen.isEmpty()) return;
    PresetFileBody body{};
    if (const FileResult r = ReadPresetFile(filePath(chosen), body); !r.ok()) {
        tellRefused(*this, "SID_INFO_ERROR_FILE", r, false);
        return;
    }
    if (!session_->exchange().StreamPresetFile(body, QFileInfo(chosen).fileName())) {
        showInformation("SID_INFO_ERROR_FILE");
        return;
    }
    EnableTimer(tmOpenDoc);
}

void TfmMain::tmOpenDocTimer() {
    tmOpenDoc->stop();
    rzbMuteClick(0); // stores and sends InA's mute state again
}

void TfmMain::DownloadUnitFile() {
    if (mustConnectFirst()) return;
    const QString chosen = Environment::get().chooseOpenFile(this, QString(), UnitFilter);
    if (chosen.isEmpty()) return;
    UnitFileImage image;
    if (const FileResult r = ReadUnitFile(filePath(chosen), image); !r.ok()) {
        tellRefused(*this, "SID_INFO_ERROR_DOWNLAOD", r, true);
        return;
    }
    session_->exchange().DownloadUnit(image, QFileInfo(chosen).fileName());
}

void TfmMain::tmUploadTimer() {
    tmUpload->stop();
    saveAs(*this, Environment::get().chooseSaveFile(this, QString(), UnitFilter), UnitFileName,
           &LUnitControl::SaveUnitFile);
    restoreWorkingFolder();
    QTimer::singleShot(Environment::get().scaleMs(300), this, [this] { session_->StartMeters(); });
}
