// The File menu: preset files (*.prs) and whole-unit files (*.unt).
#include "app/TfmMain.h"
#include "device/LUnitControl.h"
#include "device/PresetFile.h"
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

// The writers save a chosen name under their own ("live.v2.unt" as "live.unt", "live" as
// "live.prs"), but the file dialog asked only about the chosen file. Replacing another file
// that exists is asked here, in the words and title of Qt's own file dialog, so the question
// reads as the dialog's and comes in the program's language with Qt's translations.
bool mayReplace(QWidget* parent, const std::string& chosen, const std::string& written) {
    const QFileInfo target(QFile::decodeName(written.c_str()));
    if (written == chosen || !target.exists()) return true;
    return Environment::get().askYesNo(
        parent, QCoreApplication::translate("QFileDialog", "Save As"),
        QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
            .arg(target.fileName()));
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
    const QString chosen = Environment::get().chooseSaveFile(this, QString(), PresetFilter);
    const std::string path = filePath(chosen);
    if (!chosen.isEmpty() && mayReplace(this, path, PresetFileName(path))) {
        const FileResult r = model().SavePresetFile(path);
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
    if (!ReadPresetFile(filePath(chosen), body).ok()) {
        showInformation("SID_INFO_ERROR_FILE");
        return;
    }
    if (!session_->exchange().StreamPresetFile(body)) {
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
    if (!session_->IsOnline()) {
        showInformation("SID_INFO_CON_FIRST");
        return;
    }
    const QString chosen = Environment::get().chooseOpenFile(this, QString(), UnitFilter);
    if (chosen.isEmpty()) return;
    UnitFileImage image;
    if (!ReadUnitFile(filePath(chosen), image).ok()) {
        showInformation("SID_INFO_ERROR_DOWNLAOD");
        return;
    }
    session_->exchange().DownloadUnit(image);
}

void TfmMain::tmUploadTimer() {
    tmUpload->stop();
    const QString chosen = Environment::get().chooseSaveFile(this, QString(), UnitFilter);
    const std::string path = filePath(chosen);
    if (!chosen.isEmpty() && mayReplace(this, path, UnitFileName(path))) {
        const FileResult r = model().SaveUnitFile(path);
        if (!r.ok())
            Environment::get().showMessage(this, Translate("SID_INFO_TITLE"),
                                           QString::fromStdString(r.text));
    }
    restoreWorkingFolder();
    QTimer::singleShot(Environment::get().scaleMs(300), this, [this] { session_->StartMeters(); });
}
