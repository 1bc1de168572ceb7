// Closing the link at Offline and Exit. The changes the link still holds and then
// MCS_DISCONNECT reach the processor while it answers (the session's drain); a progress
// window shows when that takes longer than a moment; what the processor did not confirm is
// told by name before the editor goes offline or quits.
#include "app/TfmMain.h"
#include "dialogs/TfmProcess.h"
#include "dialogs/UnsettledChangesReport.h"
#include "platform/Environment.h"
#include "platform/LevelProgressBar.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace {
constexpr int DrainProgressDelayMs = 500; // a drain shorter than this shows no window
} // namespace

void TfmMain::startDrain() {
    drainStartedMs_ = Environment::get().nowMs();
    session_->StartDrain();
}

QString TfmMain::drainLink() {
    // Once per link: a link that has drained only waits to be closed.
    if (!session_->IsClosingLink()) startDrain();
    waitForDrain();
    return unsettledText();
}

void TfmMain::tellUnsettledAtClose(const QString& unsettled) {
    if (unsettled.isEmpty()) return;
    Environment::get().showMessage(this, Translate("SID_INFO_TITLE"),
                                   Translate("SID_CHANGES_AT_CLOSE") + '\n' + unsettled);
}

QString TfmMain::unsettledText() const {
    // A drain the link's end cut short is a fault: the processor may have stopped part-way.
    return UnsettledChangesReport::text(session_->Unsettled(session_->DrainEndedByFault()), *this);
}

void TfmMain::waitForDrain() {
    if (!session_->IsDraining()) return;
    drainWaiting_ = true;
    // One loop, ended by the session's signal; the link's own give-up bounds it. It takes
    // no input, so nothing typed meanwhile joins the frames behind the disconnect.
    QEventLoop wait;
    connect(session_.get(), &DeviceSession::drainFinished, &wait, &QEventLoop::quit);
    QTimer later;
    later.setSingleShot(true);
    connect(&later, &QTimer::timeout, &wait, [this] {
        progressSetUp("SID_SENDING_CHANGES", drainTotal_);
        progressPosition(drainDone_);
        progressShowModeless();
        drainProgressShown_ = true;
    });
    const std::int64_t waited = Environment::get().nowMs() - drainStartedMs_;
    const int delay = Environment::get().scaleMs(DrainProgressDelayMs);
    later.start(int(std::clamp<std::int64_t>(delay - waited, 0, delay)));
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    if (drainProgressShown_) progressClose();
    drainProgressShown_ = false;
    drainWaiting_ = false;
}

void TfmMain::drainMoved(int done, int total) {
    drainDone_ = done;
    drainTotal_ = total;
    if (!drainProgressShown_ || !fmProcess) return;
    fmProcess->ProgressBar->setMaximum(total);
    progressPosition(done);
}
