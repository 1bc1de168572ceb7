// What the window does with the device session: it shows what the session and its exchange
// signal (state, a model read, a chain's progress, a text), decides how a chain's progress
// window is shown, and hands the windows' requests over.
#include "app/TfmMain.h"
#include "device/Constants.h"
#include "dialogs/TfmExit.h"
#include "dialogs/TfmInformation.h"
#include "dialogs/TfmLockPassWord.h"
#include "dialogs/TfmNetwork.h"
#include "dialogs/TfmProcess.h"
#include "platform/Environment.h"
#include "platform/LevelProgressBar.h"
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QTimer>

#include <utility>

namespace {
const char* const HeldStatus = "Detect HID";
const char* const UnpluggedStatus = "OffLine";
} // namespace

namespace {
// Tells the exchange whether the password prompt is on screen, as the prompt shows and hides.
// The prompt outlives the session (it hides as it is destroyed), so the exchange is watched.
class PromptWatch : public QObject {
public:
    PromptWatch(QObject* prompt, DeviceExchange& exchange) : QObject(prompt), exchange_(&exchange) {
        prompt->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (!exchange_) return false;
        if (event->type() == QEvent::Show) exchange_->SetUnlockPromptOpen(true);
        if (event->type() == QEvent::Hide) exchange_->SetUnlockPromptOpen(false);
        return false;
    }

private:
    QPointer<DeviceExchange> exchange_;
};

// Keeps the user's clicks and keys from every window but the progress window while it is
// installed on the application: from the start of a chain whose progress window shows a
// moment later until it shows (its modality holds them from then on) or the chain ends. A
// read's blocks may be loading before the window shows, and an edit that reached the model
// then would be overwritten at the read's end.
class InputHold : public QObject {
public:
    explicit InputHold(const QWidget& progress) : progress_(progress) {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only what a user's input reaches is looked at: an event another thread posted (a
        // link's wake) belongs to its receiver alone, and is not read here.
        if (!qobject_cast<const QWidget*>(watched) && !qobject_cast<const QAction*>(watched) &&
            !qobject_cast<const QShortcut*>(watched))
            return false;
        switch (event->type()) {
        case QEvent::Shortcut: // a menu's or a window's shortcut, whoever would take it
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride: {
            const auto* w = qobject_cast<const QWidget*>(watched);
            return w && w->window() != &progress_;
        }
        default:
            return false;
        }
    }

private:
    const QWidget& progress_;
};

// A chain's progress window: its status text and how it is shown.
enum class ProgressShow { Modal, ModalLater, Modeless };
struct ChainProgress {
    const char* statusKey;
    ProgressShow show;
};
ChainProgress progressOf(DeviceExchange::Chain chain) {
    using C = DeviceExchange::Chain;
    switch (chain) {
    case C::ParameterRead: // shown once the read is under way
        return {"SID_UPLOAD_PARAMETER", ProgressShow::ModalLater};
    case C::Recall:
        return {"SID_LOAD_PRESET", ProgressShow::Modal};
    case C::Store:
        return {"SID_STORE_PRESET", ProgressShow::Modal};
    case C::Upload:
        return {"SID_UPLOAD_PRESET", ProgressShow::Modal};
    case C::Download: // the main window is disabled instead
        return {"SID_DOWNLOAD_PRESET", ProgressShow::Modeless};
    case C::PresetFile:
        return {"SID_DOWNLOAD_PRESET", ProgressShow::Modal};
    }
    return {"", ProgressShow::Modal};
}
} // namespace

void TfmMain::connectSession() {
    DeviceSession* s = session_.get();
    DeviceExchange* x = &s->exchange();
    using S = DeviceSession;
    using X = DeviceExchange;
    // The link: the scan dialog and the timers that end a link.
    connect(x, &X::identifyReplied, this, [] {
        if (fmNetwork) fmNetwork->ConnectResult(1);
    });
    connect(s, &S::attemptFailed, this, [] {
        if (fmNetwork) fmNetwork->ConnectResult(0);
    });
    connect(x, &X::wrongUnitReply, this, [this] { EnableTimer(tmComScan); });
    connect(s, &S::linkBroken, this, &TfmMain::OnLinkBroken);
    connect(s, &S::usbLinkLost, this, [this](std::uint64_t generation) {
        // The timer stands for the link whose device left last: one still running for a link
        // that has ended since now ends the open one.
        linkBrokenGeneration_ = generation;
        EnableTimer(tmLinkBroken);
    });
    connect(s, &S::drainProgress, this, &TfmMain::drainMoved);
    connect(x, &X::disconnectRequested, this, &TfmMain::StartDisconnect);
    connect(s, &S::socketStatus, this, [](const QString& text) {
        if (fmNetwork) fmNetwork->lblScan->setText(text);
    });
    // The connected state in the header.
    connect(x, &X::onlineChanged, this, [this] {
        if (auto* b = findChild<QWidget*>("rzbIpScan")) b->setEnabled(false);
    });
    connect(x, &X::identified, this, &TfmMain::ShowOnlineState);
    connect(x, &X::identifyFailed, this, [this](const QString& key) {
        if (fmNetwork) fmNetwork->hide();
        showInformation(key);
        StartDisconnect();
    });
    connect(s, &S::deviceIdChanged, this, [this](int id) {
        if (auto* l = findChild<QLabel*>("lbShowIdNumber")) l->setText(QString("ID : %1").arg(id));
    });
    connect(s, &S::hidHeld, this, [this] { label("lbStatus")->setText(HeldStatus); });
    connect(s, &S::hidUnplugged, this, [this] {
        if (isVisible() && label("lbStatus")->text() == HeldStatus)
            label("lbStatus")->setText(UnpluggedStatus);
    });
    // The model: every view reloads, the labels follow.
    connect(x, &X::modelChanged, this, [this] { RefreshAll(model()); });
    connect(x, &X::readFinished, this, &TfmMain::ShowReadFinished);
    connect(x, &X::presetLabelsChanged, this, &TfmMain::ShowPresetLabels);
    // A chain's progress window and what follows its end.
    connect(x, &X::progressStarted, this, &TfmMain::progressStart);
    connect(x, &X::progressMoved, this, &TfmMain::progressPosition);
    connect(x, &X::progressAdvanced, this, &TfmMain::progressAdvance);
    connect(x, &X::progressClosed, this, &TfmMain::progressClose);
    connect(x, &X::downloadFinished, this, [this] {
        if (fmProcess) fmProcess->StatusBar->clear();
        setEnabled(true);
        activateWindow();
    });
    connect(x, &X::uploadFinished, this, [this] { EnableTimer(tmUpload); });
    connect(x, &X::chainsCleared, this, &TfmMain::OnChainsCleared);
    // The password prompt.
    connect(x, &X::unlockPromptRequested, this, &TfmMain::ShowUnlockPrompt);
    connect(x, &X::passwordReplied, this, [](int state) {
        if (fmLockPassWord) fmLockPassWord->SetReplyState(state);
    });
    // The meters.
    connect(x, &X::levelsReceived, this, &TfmMain::OnLevelsReply);
    connect(s, &S::metersReset, this, &TfmMain::ResetMeters);
    connect(s, &S::datagramReceived, this, &TfmMain::IdUDPServerUDPRead);
    // Texts.
    connect(x, &X::informationRequested, this, &TfmMain::showInformation);
    const auto showMessage = [this](const QString& text) {
        Environment::get().showMessage(this, QString::fromLatin1(ProductTitle), text);
    };
    connect(x, &X::messageRequested, this, showMessage);
    connect(s, &S::messageRequested, this, showMessage);
}

void TfmMain::watchUnlockPrompt() {
    if (fmLockPassWord) new PromptWatch(fmLockPassWord, session_->exchange());
}

void TfmMain::SendCommand(const LCmd& frame, int queueFlag, int mode) {
    session_->commands().SendCommand(frame, queueFlag, mode);
}

std::uint8_t TfmMain::GetDeviceId() const {
    return session_->commands().GetDeviceId();
}

bool TfmMain::IsOnline() const {
    return session_->IsOnline();
}

std::uint32_t TfmMain::GetDeviceIp() const {
    return session_->DeviceIp();
}

void TfmMain::SetDeviceId(int id) {
    session_->SetDeviceId(id);
}

void TfmMain::SetTrafficMonitorVisible(bool visible) {
    session_->SetTrafficMonitorVisible(visible);
}

void TfmMain::StorePreset(int slot, const std::uint8_t* name14) {
    session_->exchange().StorePreset(slot, name14);
}

void TfmMain::RecallPreset(int preset) {
    session_->exchange().RecallPreset(preset);
}

void TfmMain::UploadUnit() {
    if (mustConnectFirst()) return;
    session_->exchange().UploadUnit();
}

void TfmMain::ShowUnlockPrompt() {
    session_->exchange().UnlockPromptShown();
    if (!fmLockPassWord) return;
    const bool outer = std::exchange(unlockPromptRuns_, true);
    Environment::get().runModal(*fmLockPassWord);
    unlockPromptRuns_ = outer;
    if (linkBrokenWaiting_) showLinkEndReport();
}

void TfmMain::showInformation(const QString& key) {
    if (fmInformation) fmInformation->showMessage(Translate(key));
}

bool TfmMain::mustConnectFirst() {
    if (session_->IsOnline()) return false;
    showInformation("SID_INFO_CON_FIRST");
    return true;
}

void TfmMain::progressStart(DeviceExchange::Chain chain, int maximum) {
    const ChainProgress progress = progressOf(chain);
    // The exit question is modeless: left open while the user started a transfer from the
    // menu, it would stay under the progress window, its buttons out of reach. It goes, as if
    // cancelled; a close after the chain asks again.
    if (fmExit && fmExit->isVisible()) fmExit->reject();
    if (chain == DeviceExchange::Chain::Download) setEnabled(false);
    progressSetUp(QString::fromLatin1(progress.statusKey), maximum);
    switch (progress.show) {
    case ProgressShow::Modal:
        progressShowModal();
        break;
    case ProgressShow::ModalLater:
        if (fmProcess && !fmProcess->isVisible() && !inputHold_)
            inputHold_ = std::make_unique<InputHold>(*fmProcess);
        EnableTimer(tmProcessShow);
        break;
    case ProgressShow::Modeless:
        progressShowModeless();
        break;
    }
}

void TfmMain::progressSetUp(const QString& statusKey, int maximum) {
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
    // From here the window's modality keeps the input from the other windows.
    inputHold_.reset();
    Environment::get().runModal(*fmProcess);
}

void TfmMain::progressShowModeless() {
    if (!fmProcess || !progressOpen_) return;
    fmProcess->show();
    fmProcess->raise();
}

void TfmMain::progressClose() {
    progressOpen_ = false;
    inputHold_.reset();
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
