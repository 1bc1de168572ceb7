// The session's core: creation, the one exit for frames, the link settings, the level poll
// and the traffic lines.
#include "session/DeviceSession.h"
#include "device/ChangeNames.h"
#include "device/LUnitControl.h"
#include "device/McsCommands.h"
#include "platform/HidBackend.h"
#include "platform/OneShotTimer.h"
#include "session/TrafficLine.h"

#include <QTimer>

#include <algorithm>
#include <optional>

namespace {
constexpr int LevelPollMs = 300;
} // namespace

DeviceSession::DeviceSession(QObject* parent)
    : QObject(parent), model_(std::make_unique<LUnitControl>(commands())),
      exchange_(*this, *model_, this) {
    setObjectName("DeviceSession");
    tmInLevelDet = MakeOneShotTimer(this, "tmInLevelDet", LevelPollMs);
    tmInLevelDet->setSingleShot(false); // the level poll repeats
    connect(tmInLevelDet, &QTimer::timeout, this, &DeviceSession::tmInLevelDetTimer);
    buildNetSide();
}

DeviceSession::~DeviceSession() {
    ComLink.reset();
    UsbLink.reset();
    NetLink.reset();
    // Every link worker has ended: the HID controller's device goes back to it.
    if (!HidCtl) return;
    HidCtl->setEvents({});
    if (HidDevice) HidCtl->checkIn(HidDevice);
    HidDevice.reset();
}

LinkProcessor* DeviceSession::activeLink() const {
    if (ComLink) return ComLink.get();
    if (UsbLink) return UsbLink.get();
    if (NetLink) return NetLink.get();
    return nullptr;
}

DeviceSession::LinkKind DeviceSession::OpenLinkKind() const {
    if (ComLink) return LinkKind::Com;
    if (UsbLink) return LinkKind::Usb;
    if (NetLink) return LinkKind::Net;
    return LinkKind::None;
}

std::uint64_t DeviceSession::activeGeneration() const {
    const LinkProcessor* link = activeLink();
    return link ? link->Generation() : 0;
}

void DeviceSession::SendCommand(const LCmd& frame, int queueFlag, int mode) {
    lastTicket_ = 0;
    LinkProcessor* link = activeLink();
    if (!link) return;
    const BSTM bytes = LCmd::BuildFrame(frame, mode);
    if (frame.GetCommand() == Mcs::MCS_DISCONNECT) disconnectSent_ = true;
    lastTicket_ = link->SendFrame(bytes, queueFlag != 0, changeOf(bytes, frame.GetCommand()));
}

FrameChange DeviceSession::changeOf(const BSTM& frame, std::uint8_t code) {
    const std::optional<ChangeNames::Name> name = ChangeNames::of(frame);
    if (!name) return {};
    return {FrameChange::newNumber(), *name, Mcs::ChangesProcessor(code)};
}

void DeviceSession::SendStep(const LCmd& frame, const FrameChange& operation) {
    lastTicket_ = 0;
    LinkProcessor* link = activeLink();
    if (!link) return;
    const bool changesProcessor = Mcs::ChangesProcessor(frame.GetCommand());
    if (handedOperation_ != operation.number) {
        handedOperation_ = operation.number;
        handedOperationFrames_ = 0;
    }
    if (changesProcessor) ++handedOperationFrames_;
    lastTicket_ = link->SendFrame(LCmd::BuildFrame(frame, Send::WireFrame), true,
                                  {operation.number, operation.name, changesProcessor});
}

// An edit carries the change of the channel the user edited, its first frame. A follower's own
// frame changes nothing on the processor (see CommandSink::SendEdit); every other frame of the
// edit may.
void DeviceSession::SendEdit(std::span<const LCmd> frames, int mode, EditedChannel edited) {
    LinkProcessor* link = activeLink();
    if (!link || frames.empty()) return;
    std::vector<TaggedFrame> edit;
    edit.reserve(frames.size());
    for (const LCmd& frame : frames)
        edit.push_back({LCmd::BuildFrame(frame, mode), {}});
    if (const std::optional<ChangeNames::Name> name = ChangeNames::of(edit.front().bytes)) {
        const std::uint64_t number = FrameChange::newNumber();
        const bool followerFirst = edited == EditedChannel::Follower;
        for (std::size_t i = 0; i < edit.size(); ++i)
            edit[i].change = {number, *name,
                              !(i == 0 && followerFirst) &&
                                  Mcs::ChangesProcessor(frames[i].GetCommand())};
    }
    link->SendEdit(edit);
}

void DeviceSession::OnLinkFrame(const BSTM& bytes, std::uint32_t) {
    exchange_.TakeFrame(bytes);
}

// An operation none of whose frames left is not confirmed once one of them that changes the
// processor left the editor (answered, or written): fewer of them still wait in the link than
// were handed over.
UnsettledChanges DeviceSession::Unsettled(bool afterFault) const {
    using Doubt = LinkProcessor::Doubt;
    const LinkProcessor* link = activeLink();
    UnsettledChanges unsettled{
        link ? link->UnansweredFrames(afterFault ? Doubt::AfterFault : Doubt::None)
             : std::vector<UnansweredFrame>{},
        exchange_.UnfinishedOperations()};
    for (UnfinishedOperation& op : unsettled.operations) {
        const std::uint64_t number = op.change.number;
        if (op.outcome != Outcome::NotSent || number == 0 || number != handedOperation_) continue;
        const auto waiting = std::count_if(
            unsettled.frames.begin(), unsettled.frames.end(), [&](const UnansweredFrame& f) {
                return f.change.number == number && f.change.changesProcessor && !f.written;
            });
        if (waiting < handedOperationFrames_) op.outcome = Outcome::NotConfirmed;
    }
    return unsettled;
}

void DeviceSession::SetLinkTimeout(int ms) {
    if (LinkProcessor* link = activeLink()) link->SetTimeout(ms);
}

void DeviceSession::SetLinkRetries(int count) {
    if (LinkProcessor* link = activeLink()) link->SetMaxResends(count);
}

void DeviceSession::SetLinkPollPause(std::uint8_t pause) {
    if (LinkProcessor* link = activeLink()) link->SetPollPause(pause);
}

void DeviceSession::SetDeviceId(int id) {
    if (id < 1 || id > 254) return;
    DeviceId = id;
    emit deviceIdChanged(id);
    if (LinkProcessor* link = activeLink()) link->SetUnitId(static_cast<std::uint8_t>(id));
}

// ---- level poll ----------------------------------------------------------------------------

void DeviceSession::tmInLevelDetTimer() {
    SendCommand(CM_MCS_CMD(GetDeviceId(), Mcs::MCS_GET_LEVELS), Send::ReplaceWaiting,
                Send::WireFrame);
}

void DeviceSession::StartMeters() {
    EnableTimer(tmInLevelDet);
}

void DeviceSession::StopMeters() {
    tmInLevelDet->stop();
    emit metersReset();
}

void DeviceSession::PauseMeters() {
    tmInLevelDet->stop();
}

// ---- traffic lines ---------------------------------------------------------------------------

void DeviceSession::AddTrafficLine(const QString& line, bool always) {
    if (!trafficSink_ || (!always && !trafficMonitorVisible_)) return;
    trafficSink_(line);
}

// Every link hands what it wrote and read to the main thread through its mailbox, so the
// lines are made here; a line is made only while the monitor is visible and names the medium
// of the open link.
void DeviceSession::OnLinkTraffic(LinkTraffic traffic, const std::uint8_t* bytes, int n) {
    const LinkProcessor* link = activeLink();
    if (!link || !trafficMonitorVisible_) return;
    AddTrafficLine(TrafficLine::linkLine(link->Medium(), traffic, bytes, n));
}
