// The session's core: creation, the one exit for frames, the link settings, the level poll
// and the traffic lines.
#include "session/DeviceSession.h"
#include "device/ChangeNames.h"
#include "device/LUnitControl.h"
#include "device/LinkGroups.h"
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
    const BSTM bytes = LCmd::BuildFrame(frame, mode);
    LinkProcessor* link = activeLink();
    if (!link) return;
    if (frame.GetCommand() == Mcs::MCS_DISCONNECT) disconnectSent_ = true;
    forgetFollowerEdits(bytes, frame.GetCommand());
    if (const std::uint64_t stream = exchange_.PresetFileStreamOnline()) {
        if (stream != streamNumber_) streamFrames_.clear();
        streamNumber_ = stream;
        streamFrames_.push_back(bytes);
    }
    link->SendFrame(bytes, queueFlag != 0);
}

namespace {
constexpr std::size_t FollowerEditsKept = 64; // more than a link holds of them at once

// A follower's edit: its own frame, then the same for the leader it follows. The delay
// window's move of a two-member group is an edit of two frames too, the leader's first when
// the leader's row moved.
bool isFollowerEdit(const LUnitControl& model, std::span<const LCmd> frames) {
    if (frames.size() != 2 || frames[0].GetPayload().empty() || frames[1].GetPayload().empty())
        return false;
    const std::optional<int> leader = LinkGroups::leaderOf(
        [&](int c) { return int(model.GetLinkMask(c)); }, frames[0].GetPayload()[0]);
    return leader == frames[1].GetPayload()[0];
}
} // namespace

// An edit the user made (a follower's value and its leader's, a linked row's delays): never part of
// a preset file's stream, which runs behind its modal progress window.
void DeviceSession::SendEdit(std::span<const LCmd> frames, int mode) {
    LinkProcessor* link = activeLink();
    if (!link) return;
    std::vector<BSTM> edit;
    edit.reserve(frames.size());
    for (const LCmd& frame : frames)
        edit.push_back(LCmd::BuildFrame(frame, mode));
    if (isFollowerEdit(*model_, frames)) {
        std::erase_if(followerEdits_, [&](const FollowerEdit& e) { return e.leader == edit[1]; });
        followerEdits_.push_back({edit[0], edit[1]});
        if (followerEdits_.size() > FollowerEditsKept) followerEdits_.pop_front();
    }
    link->SendEdit(edit);
}

void DeviceSession::forgetFollowerEdits(const BSTM& plainFrame, std::uint8_t code) {
    if (code == Mcs::MCS_LINK_MASK) {
        followerEdits_.clear();
        return;
    }
    std::erase_if(followerEdits_, [&](const FollowerEdit& e) {
        return e.leader == plainFrame || e.follower == plainFrame;
    });
}

// The follower's own frame changes nothing on the processor (its own mask is 0): what the
// edit did there is its leader's frame, named as the change the user made.
void DeviceSession::foldFollowerEdits(std::vector<UnansweredFrame>& frames) const {
    const auto find = [this](const BSTM& bytes, BSTM FollowerEdit::*side) {
        return std::find_if(followerEdits_.rbegin(), followerEdits_.rend(),
                            [&](const FollowerEdit& e) { return e.*side == bytes; });
    };
    std::erase_if(frames, [&](const UnansweredFrame& f) {
        return find(f.bytes, &FollowerEdit::follower) != followerEdits_.rend();
    });
    for (UnansweredFrame& f : frames) {
        const auto edit = find(f.bytes, &FollowerEdit::leader);
        if (edit != followerEdits_.rend()) f.bytes = edit->follower;
    }
}

void DeviceSession::OnLinkFrame(const BSTM& bytes, std::uint32_t) {
    exchange_.TakeFrame(bytes);
}

// A preset file streamed online is one operation the user asked for, named once with its file:
// its own frames among those the link holds are not named one by one. It may have been
// applied once any of them left the editor (answered, or written).
LostChanges DeviceSession::HeldChanges(bool afterFault) const {
    using Doubt = LinkProcessor::Doubt;
    const LinkProcessor* link = activeLink();
    LostChanges lost{link ? link->UnansweredFrames(afterFault ? Doubt::AfterFault : Doubt::None)
                          : std::vector<UnansweredFrame>{},
                     exchange_.UnfinishedOperations()};
    foldFollowerEdits(lost.frames);
    const std::uint64_t stream = exchange_.PresetFileStreamOnline();
    if (stream == 0 || stream != streamNumber_) return lost;
    std::vector<BSTM> mine = streamFrames_;
    std::size_t neverLeft = 0;
    std::erase_if(lost.frames, [&](const UnansweredFrame& f) {
        const auto match = std::find(mine.begin(), mine.end(), f.bytes);
        if (match == mine.end()) return false;
        mine.erase(match);
        if (!f.written) ++neverLeft;
        return true;
    });
    const bool mayHaveApplied = neverLeft < streamFrames_.size();
    for (UnfinishedOperation& op : lost.operations)
        if (ChangeNames::isPresetFile(op.name)) op.mayHaveApplied = mayHaveApplied;
    return lost;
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
