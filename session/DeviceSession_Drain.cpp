// The drain before the link closes at Offline and Exit: it lets the link carry every frame it
// holds and then MCS_DISCONNECT, for as long as the processor answers, reports its progress
// as the frames leave, and says when it has finished (the window then closes the link). A
// silent processor's wait ends by the link's own time-outs; a link that ends or is closed
// meanwhile ends the drain. A drain that ends with the disconnect written is a clean close:
// every frame before it was answered, so the report says nothing of acknowledgements that no
// longer paired up with their frames (a processor answering some frame twice).
#include "device/McsCommands.h"
#include "platform/Environment.h"
#include "platform/OneShotTimer.h"
#include "session/DeviceSession.h"

#include <QTimer>

#include <algorithm>

namespace {
constexpr int DrainCheckMs = 20; // how often the drain looks at the link
// How long a written MCS_DISCONNECT keeps the link open: closing purges the port, which
// would throw away bytes not yet on the line.
constexpr int DisconnectDrainMs = 300;

bool isDisconnect(const UnansweredFrame& frame) {
    return frame.bytes.size() > std::size_t(Mcs::CodeOffset) &&
           frame.bytes[Mcs::CodeOffset] == Mcs::MCS_DISCONNECT;
}
} // namespace

void DeviceSession::StartDrain() {
    if (draining_) return;
    LinkProcessor* link = activeLink();
    if (!link) {
        emit drainFinished();
        return;
    }
    if (!drainCheck_) {
        drainCheck_ = MakeOneShotTimer(this, "drainCheck", DrainCheckMs);
        drainCheck_->setSingleShot(false);
        connect(drainCheck_, &QTimer::timeout, this, &DeviceSession::checkDrain);
    }
    draining_ = true;
    drainFault_ = false;
    drainedGeneration_ = link->Generation();
    disconnectWrittenAtMs_ = -1;
    PauseMeters();
    drainTotal_ = pendingFrames(*link) + (disconnectSent_ ? 0 : 1);
    drainDone_ = -1; // the first check tells where the drain starts
    drainCheck_->start();
    checkDrain();
}

int DeviceSession::pendingFrames(const LinkProcessor& link) {
    return link.IsBusy() ? 1 + int(link.QueuedFrames()) : 0;
}

// The drain's steps, looked at every DrainCheckMs: the frames the link holds leave it one by
// one; once none is left the disconnect goes (unless the exit question sent it already). The
// disconnect written, it has DisconnectDrainMs to leave the PC before the link may close.
void DeviceSession::checkDrain() {
    if (!draining_) return;
    // A link that ends on its own says so (OnLinkNotify ends the drain); one closed under the
    // drain says nothing.
    LinkProcessor* link = activeLink();
    if (!link) {
        drainFault_ = true;
        finishDrain();
        return;
    }
    int pending = pendingFrames(*link);
    if (pending == 0 && !disconnectSent_) {
        SendCommand(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_DISCONNECT), Send::AlwaysQueue,
                    Send::WireFrame);
        pending = pendingFrames(*link);
    }
    // One frame is in flight at a time, so a written disconnect means that every frame
    // before it was answered: the drain has carried everything.
    bool disconnectWritten = false;
    if (disconnectSent_) {
        const std::vector<UnansweredFrame> held =
            link->UnansweredFrames(LinkProcessor::Doubt::None);
        disconnectWritten = std::none_of(
            held.begin(), held.end(), [](const auto& f) { return !f.written && isDisconnect(f); });
    }
    const int done = disconnectWritten
                         ? drainTotal_
                         : std::clamp(drainTotal_ - pending - (disconnectSent_ ? 0 : 1),
                                      std::max(drainDone_, 0), drainTotal_);
    if (done != drainDone_) {
        drainDone_ = done;
        emit drainProgress(done, drainTotal_);
    }
    if (!disconnectWritten) return;
    const std::int64_t now = Environment::get().nowMs();
    if (disconnectWrittenAtMs_ < 0) disconnectWrittenAtMs_ = now;
    if (now - disconnectWrittenAtMs_ >= Environment::get().scaleMs(DisconnectDrainMs))
        finishDrain();
}

void DeviceSession::finishDrain() {
    if (!draining_) return;
    draining_ = false;
    drainCheck_->stop();
    emit drainFinished();
}

bool DeviceSession::IsClosingLink() const {
    return draining_ || (drainedGeneration_ != 0 && drainedGeneration_ == activeGeneration());
}

bool DeviceSession::drainTakesLinkEnd() {
    if (!draining_) return IsClosingLink(); // drained: a later end is no news
    drainFault_ = true;
    finishDrain();
    return true;
}
