// What the window does with the device session: it shows what the session signals (state,
// a model read, a chain's progress, a text) and hands the windows' requests over to it.
#include "app/TfmMain.h"
#include "device/Constants.h"
#include "dialogs/TfmInformation.h"
#include "dialogs/TfmLockPassWord.h"
#include "dialogs/TfmNetwork.h"
#include "dialogs/TfmProcess.h"
#include "platform/Environment.h"
#include "platform/LevelProgressBar.h"
#include <QLabel>
#include <QTimer>

namespace {
const char* const HeldStatus = "Detect HID";
const char* const UnpluggedStatus = "OffLine";
} // namespace

void TfmMain::connectSession() {
    DeviceSession* s = session_.get();
    using S = DeviceSession;
    connect(s, &S::onlineChanged, this, [this] {
        if (auto* b = findChild<QWidget*>("rzbIpScan")) b->setEnabled(false);
    });
    connect(s, &S::identified, this, &TfmMain::ShowOnlineState);
    connect(s, &S::identifyFailed, this, [this](const QString& key) {
        if (fmNetwork) fmNetwork->hide();
        showInformation(key);
        EnableTimer(tmDisconnect);
    });
    connect(s, &S::connectResult, this, [](int ok) {
        if (fmNetwork) fmNetwork->ConnectResult(ok);
    });
    connect(s, &S::linkBroken, this, &TfmMain::OnLinkBroken);
    connect(s, &S::usbLinkLost, this, [this] { EnableTimer(tmLinkBroken); });
    connect(s, &S::disconnectRequested, this, [this] { EnableTimer(tmDisconnect); });
    connect(s, &S::wrongUnitReply, this, [this] { EnableTimer(tmComScan); });
    connect(s, &S::modelChanged, this, [this] { RefreshAll(*Model); });
    connect(s, &S::readFinished, this, &TfmMain::ShowReadFinished);
    connect(s, &S::presetLabelsChanged, this, &TfmMain::ShowPresetLabels);
    connect(s, &S::deviceIdChanged, this, [this](int id) {
        if (auto* l = findChild<QLabel*>("lbShowIdNumber")) l->setText(QString("ID : %1").arg(id));
    });
    connect(s, &S::informationRequested, this, &TfmMain::showInformation);
    connect(s, &S::messageRequested, this, [this](const QString& text) {
        Environment::get().showMessage(this, QString::fromLatin1(ProductTitle), text);
    });
    connect(s, &S::progressStarted, this, &TfmMain::progressStart);
    connect(s, &S::progressMoved, this, &TfmMain::progressPosition);
    connect(s, &S::progressAdvanced, this, &TfmMain::progressAdvance);
    connect(s, &S::progressShowRequested, this, [this](S::ProgressShow how) {
        switch (how) {
        case S::ProgressShow::Modal:
            progressShowModal();
            break;
        case S::ProgressShow::ModalLater:
            EnableTimer(tmProcessShow);
            break;
        case S::ProgressShow::Modeless:
            progressShowModeless();
            break;
        }
    });
    connect(s, &S::progressClosed, this, &TfmMain::progressClose);
    connect(s, &S::downloadStarted, this, [this] { setEnabled(false); });
    connect(s, &S::downloadFinished, this, [this] {
        if (fmProcess) fmProcess->StatusBar->clear();
        setEnabled(true);
        activateWindow();
    });
    connect(s, &S::uploadFinished, this, [this] { EnableTimer(tmUpload); });
    connect(s, &S::chainsCleared, this, &TfmMain::OnChainsCleared);
    connect(s, &S::unlockPromptRequested, this, &TfmMain::ShowUnlockPrompt);
    connect(s, &S::passwordReplied, this, [](int state) {
        if (fmLockPassWord) fmLockPassWord->SetReplyState(state);
    });
    connect(s, &S::levelsReceived, this, &TfmMain::OnLevelsReply);
    connect(s, &S::metersReset, this, &TfmMain::ResetMeters);
    connect(s, &S::hidHeld, this, [this] { label("lbStatus")->setText(HeldStatus); });
    connect(s, &S::hidUnplugged, this, [this] {
        if (isVisible() && label("lbStatus")->text() == HeldStatus)
            label("lbStatus")->setText(UnpluggedStatus);
    });
    connect(s, &S::socketStatus, this, [](const QString& text) {
        if (fmNetwork) fmNetwork->lblScan->setText(text);
    });
    connect(s, &S::datagramReceived, this, &TfmMain::IdUDPServerUDPRead);
    s->UnlockPromptOpen = [] { return fmLockPassWord && fmLockPassWord->isVisible(); };
}

void TfmMain::SendCommand(const LCmd& frame, int queueFlag, int mode) {
    session_->SendCommand(frame, queueFlag, mode);
}

std::uint8_t TfmMain::GetDeviceId() const {
    return session_->GetDeviceId();
}

bool TfmMain::IsOnline() const {
    return session_->Online != 0;
}

std::uint32_t TfmMain::GetDeviceIp() const {
    return session_->DeviceIp;
}

void TfmMain::SetDeviceId(int id) {
    session_->SetDeviceId(id);
}

void TfmMain::SetTrafficMonitorVisible(bool visible) {
    session_->TrafficMonitorVisible = visible;
}

void TfmMain::AddTrafficLine(const QString& line, bool always) {
    session_->AddTrafficLine(line, always);
}

void TfmMain::StorePreset(int slot, const std::uint8_t* name14) {
    session_->StorePreset(slot, name14);
}

void TfmMain::RecallPreset(int preset) {
    session_->RecallPreset(preset);
}

void TfmMain::UploadUnit() {
    session_->UploadUnit();
}

void TfmMain::ShowUnlockPrompt() {
    session_->UnlockPromptShown();
    if (fmLockPassWord) Environment::get().runModal(*fmLockPassWord);
}

void TfmMain::showInformation(const QString& key) {
    if (fmInformation) fmInformation->showMessage(Translate(key));
}

void TfmMain::progressStart(const QString& statusKey, int maximum) {
    if (!fmProcess) return;
    fmProcess->StatusBar->setText(Translate(statusKey));
    fmProcess->ProgressBar->setMaximum(maximum);
    fmProcess->ProgressBar->setPosition(0);
    progressOpen_ = true;
}

void TfmMain::progressPosition(int position) {
    if (!fmProcess) return;
    fmProcess->ProgressBar->setPosition(position < 0 ? fmProcess->ProgressBar->maximum()
                                                     : position);
}

void TfmMain::progressAdvance() {
    if (fmProcess) fmProcess->ProgressBar->stepBy(1);
}

void TfmMain::progressShowModal() {
    // The window is never opened after its chain has ended.
    if (!fmProcess || !progressOpen_ || fmProcess->isVisible()) return;
    Environment::get().runModal(*fmProcess);
}

void TfmMain::progressShowModeless() {
    if (!fmProcess || !progressOpen_) return;
    fmProcess->show();
    fmProcess->raise();
}

void TfmMain::progressClose() {
    progressOpen_ = false;
    if (tmProcessShow) tmProcessShow->stop();
    if (fmProcess && fmProcess->isVisible()) fmProcess->done(0);
}

void TfmMain::tmProcessShowTimer() {
    tmProcessShow->stop();
    progressShowModal();
}

void TfmMain::OnChainsCleared() {
    tmProcessShow->stop();
    tmUpload->stop();
    tmOpenDoc->stop();
    progressClose();
    setEnabled(true);
}
