#include "device/links/LinkProcessor.h"

#include "device/LCmd.h"
#include "device/McsCodes.h"
#include "device/links/LinkCodes.h"
#include "device/links/LinkOwner.h"
#include "platform/CoalescingQueue.h"
#include "platform/Environment.h"

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <limits>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// Frames handed over after the worker ended, kept for the lost-change report, at most.
constexpr std::size_t MaxReportedFrames = 4096;

std::uint64_t nextGeneration() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

std::uint64_t nextTicket() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

int scaled(int ms) {
    return std::max(1, Environment::get().scaleMs(ms));
}

// The link's clock: the environment's, so that its time is the program's.
std::int64_t nowMs() {
    return Environment::get().nowMs();
}

std::uint32_t msSince(std::int64_t t) {
    const std::int64_t ms = nowMs() - t;
    if (ms < 0) return 0;
    if (ms > std::numeric_limits<std::uint32_t>::max())
        return std::numeric_limits<std::uint32_t>::max();
    return std::uint32_t(ms);
}

int byteOf(const BSTM& b, std::size_t i) {
    return i < b.size() ? b[i] : 0;
}

} // namespace

LinkProcessor::LinkProcessor(LinkOwner& owner, LinkMedium medium)
    : owner_(owner), medium_(medium), generation_(nextGeneration()),
      sendCapacity_(medium == LinkMedium::Serial ? LinkLimits::SerialSendBufferBytes
                                                 : LinkLimits::PacketSendBufferBytes),
      alive_(std::make_shared<bool>(true)),
      assembler_(medium == LinkMedium::Serial ? FrameAssembler::Mode::Serial
                                              : FrameAssembler::Mode::Raw64),
      resend_(medium == LinkMedium::Serial ? 0 : LinkTiming::PacketSilentWaits),
      rxMode_(assembler_.mode()), timeoutMs_(LinkTiming::DefaultTimeoutMs),
      scaledTimeoutMs_(scaled(LinkTiming::DefaultTimeoutMs)),
      scaledResendMs_(scaled(LinkTiming::DefaultResendTimeoutMs)),
      maxResends_(LinkTiming::DefaultMaxResends), unitId_(owner.GetDeviceId()) {
    mailbox_ = std::make_unique<CoalescingQueue<Record>>([this](Record r) { handleRecord(r); });
}

LinkProcessor::~LinkProcessor() {
    Close();
    *alive_ = false;
    mailbox_.reset();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

bool LinkProcessor::openTransport(std::unique_ptr<LinkTransport> transport) {
    {
        std::lock_guard lock(mutex_);
        if (opened_ || !transport) return false;
        opened_ = true;
    }
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        transport->close();
        return false;
    }
    transport_ = std::move(transport);
    transport_->start([this] { wakeWorker(); });
    {
        std::lock_guard lock(mutex_);
        open_ = true;
    }
    try {
        worker_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        std::lock_guard lock(mutex_);
        open_ = false;
        transport_->close();
        return false;
    }
    idleTimer_ = std::make_unique<QTimer>();
    idleTimer_->setTimerType(Qt::PreciseTimer); // the idle poll is protocol timing
    idleTimer_->setInterval(scaled(LinkTiming::PollIntervalMs));
    idleTimer_->callOnTimeout([this] { OnPollTimer(); });
    idleTimer_->start();
    return true;
}

void LinkProcessor::Close() {
    {
        std::lock_guard lock(mutex_);
        queue_.clear();
        stop_ = true;
        open_ = false;
        opened_ = true;
    }
    changed_.notify_all();
    // Called on the worker itself, Close cannot wait for its own thread; the main thread's
    // Close or the destructor finishes the job.
    if (worker_.joinable() && std::this_thread::get_id() == worker_.get_id()) return;
    idleTimer_.reset();
    if (worker_.joinable()) {
        wakeWorker();
        bool ended;
        {
            std::unique_lock lock(mutex_);
            ended =
                changed_.wait_for(lock, std::chrono::milliseconds(scaled(LinkTiming::StopWaitMs)),
                                  [this] { return finished_; });
        }
        if (!ended) postNotice(LinkNotify::LINK_STOP_TIMEOUT, 0);
        worker_.join();
    }
    if (transport_) {
        transport_->close();
        transport_.reset();
    }
}

std::uint64_t LinkProcessor::SendFrame(const BSTM& frame, bool alwaysQueue,
                                       const FrameChange& change) {
    const TaggedFrame tagged{frame, change, nextTicket()};
    const bool taken = handOver(std::span(&tagged, 1), [&](std::vector<TaggedFrame>& stamped) {
        return queue_.hand(std::move(stamped.front()), alwaysQueue);
    });
    return taken ? tagged.ticket : 0;
}

void LinkProcessor::SendEdit(const std::vector<TaggedFrame>& frames) {
    std::vector<TaggedFrame> edit = frames;
    for (TaggedFrame& frame : edit)
        frame.ticket = nextTicket();
    handOver(edit, [&](std::vector<TaggedFrame>& stamped) {
        return queue_.handEdit(std::move(stamped));
    });
}

bool LinkProcessor::Holds(std::uint64_t ticket) const {
    if (ticket == 0) return false;
    std::lock_guard lock(mutex_);
    if (queue_.busy() && sendBuffer_.ticket == ticket) return true;
    return queue_.holds(ticket);
}

template <typename Hand>
bool LinkProcessor::handOver(std::span<const TaggedFrame> frames, Hand&& handLocked) {
    if (frames.empty()) return false;
    for (const TaggedFrame& frame : frames)
        if (frame.bytes.empty() || frame.bytes.size() > sendCapacity_) return false;
    bool writeNow = false;
    {
        std::lock_guard lock(mutex_);
        if (!open_) {
            // Between a worker's failure and its notice reaching the owner the change would
            // vanish without trace: it is kept for the report, as never sent.
            if (!endedOnItsOwn_) return false;
            for (const TaggedFrame& frame : frames)
                if (lateFrames_.size() < MaxReportedFrames) lateFrames_.push_back(frame);
            return false;
        }
        if (medium_ != LinkMedium::Serial) rxMode_ = FrameAssembler::Mode::Packet;
        // Each frame keeps the reply time-out in force now: a chain sets its own before it
        // hands its frames over, and they wait with it however late they are written.
        std::vector<TaggedFrame> stamped(frames.begin(), frames.end());
        for (TaggedFrame& frame : stamped)
            frame.timeoutMs = timeoutMs_;
        const TaggedFrame first = stamped.front();
        if (handLocked(stamped)) {
            writeNow = true;
            sentAtMs_ = nowMs();
            loadSendBufferLocked(first);
        }
    }
    if (idleTimer_) idleTimer_->start();
    if (writeNow) wakeWorker();
    return true;
}

void LinkProcessor::SetTimeout(int ms) {
    const int s = scaled(ms);
    std::lock_guard lock(mutex_);
    timeoutMs_ = ms;
    scaledTimeoutMs_ = s;
}

void LinkProcessor::SetResendTimeout(int ms) {
    const int s = scaled(ms);
    std::lock_guard lock(mutex_);
    scaledResendMs_ = s;
}

void LinkProcessor::SetMaxResends(int count) {
    std::lock_guard lock(mutex_);
    maxResends_ = count;
}

void LinkProcessor::SetPollPause(std::uint8_t flag) {
    std::lock_guard lock(mutex_);
    pollPause_ = flag;
}

void LinkProcessor::SetUnitId(std::uint8_t id) {
    std::lock_guard lock(mutex_);
    unitId_ = id;
}

void LinkProcessor::OnPollTimer() {
    std::uint8_t unit;
    {
        std::lock_guard lock(mutex_);
        if (!open_ || queue_.busy() || !queue_.empty() || pollPause_ == 1) return;
        unit = unitId_;
    }
    SetTimeout(medium_ == LinkMedium::Serial ? LinkTiming::SerialPollTimeoutMs
                                             : LinkTiming::PacketPollTimeoutMs);
    SendFrame(LCmd::BuildFrame(LCmd(unit, Mcs::MCS_POLL), 1), false);
}

bool LinkProcessor::IsOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

bool LinkProcessor::IsBusy() const {
    std::lock_guard lock(mutex_);
    return queue_.busy();
}

std::size_t LinkProcessor::QueuedFrames() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

std::vector<UnansweredFrame> LinkProcessor::UnansweredFrames(Doubt doubt) const {
    std::lock_guard lock(mutex_);
    std::vector<UnansweredFrame> frames;
    if (doubt != Doubt::None)
        for (TaggedFrame& frame :
             replies_.unconfirmed(doubt == Doubt::AfterFault, nowMs(), waitTimeoutMsLocked()))
            frames.push_back({std::move(frame.bytes), true, std::move(frame.change)});
    // The send buffer holds the frame in flight while the link is busy; until the worker has
    // taken it (sendRequested_) nothing of it was written, and it counts as written once the
    // transport took one of its writes (or while a write is under way). A give-up leaves it
    // there.
    if (queue_.busy())
        frames.push_back(
            {sendBuffer_.bytes, !sendRequested_ && replies_.inFlightWritten(), sendBuffer_.change});
    for (const TaggedFrame& frame : queue_.frames())
        frames.push_back({frame.bytes, false, frame.change});
    for (const TaggedFrame& frame : lateFrames_)
        frames.push_back({frame.bytes, false, frame.change});
    return frames;
}

int LinkProcessor::Timeout() const {
    std::lock_guard lock(mutex_);
    return timeoutMs_;
}

int LinkProcessor::MaxResends() const {
    std::lock_guard lock(mutex_);
    return maxResends_;
}

// ---- worker --------------------------------------------------------------------------

void LinkProcessor::run() {
    BSTM chunk;
    for (;;) {
        const int portFd = transport_->readFd();
        ReplyAccounting::Wait wait;
        {
            std::lock_guard lock(mutex_);
            if (!stop_) wait = replies_.nextWait(sendRequested_, nowMs(), waitTimeoutMsLocked());
        }
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {portFd, POLLIN, 0}};
        const nfds_t count = portFd >= 0 ? 2 : 1;
        const int ready = ::poll(fds, count, wait.ms);
        if (ready < 0) {
            if (errno == EINTR) continue;
            // Every medium says so: a worker that ended without a word would leave its owner
            // with a link that looks open and carries nothing.
            endWithNotice(LinkNotify::LINK_WAIT_FAILED, true);
            break;
        }
        if (fds[0].revents) drainWakeFd();

        bool send;
        {
            std::lock_guard lock(mutex_);
            if (stop_) break;
            if (assembler_.mode() != rxMode_) assembler_.setMode(rxMode_);
            send = sendRequested_;
        }

        if (count == 2 && fds[1].revents) {
            chunk.clear();
            auto result = transport_->read(chunk);
            if (result == LinkTransport::ReadResult::Nothing &&
                (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)))
                result = LinkTransport::ReadResult::Failed;
            if (result == LinkTransport::ReadResult::Failed) {
                endWithNotice(LinkNotify::LINK_PORT_ERROR, false);
                break;
            }
            if (!takeRead(chunk)) break;
        }
        if (send && !writeRequested()) break;
        if (ready == 0 && wait.replyTimeout && !applyTimeoutRule()) break;
    }
    {
        std::lock_guard lock(mutex_);
        open_ = false;
        endedOnItsOwn_ = !stop_;
        finished_ = true;
    }
    changed_.notify_all();
}

// One read of the transport. USB and Ethernet report it as a traffic line. On Ethernet a
// read of NetShortReadBytes or fewer carries no frame: the processor asks for the last frame
// written once more, and it is written again past the reply accounting (it neither answers
// nor re-sends the frame in flight). False when stop was requested during a delivery.
bool LinkProcessor::takeRead(const BSTM& bytes) {
    if (bytes.empty()) return true;
    if (medium_ != LinkMedium::Serial) {
        std::lock_guard lock(mutex_);
        pushRecordLocked({Record::Kind::Read, bytes, 0, 0, 0});
    }
    if (medium_ != LinkMedium::Net || int(bytes.size()) > LinkLimits::NetShortReadBytes)
        return handleBytes(bytes);
    if (lastWritten_.empty()) return true;
    transport_->write(lastWritten_.data(), int(lastWritten_.size())); // not looked at
    std::lock_guard lock(mutex_);
    pushRecordLocked({Record::Kind::Rewritten, lastWritten_, 0, 0, 0});
    return true;
}

// Assembles and delivers; false when stop was requested during a delivery.
bool LinkProcessor::handleBytes(const BSTM& bytes) {
    for (std::uint8_t b : bytes) {
        if (auto frame = assembler_.pushByte(b)) {
            if (!deliver(std::move(*frame))) return false;
        }
    }
    return true;
}

// Posts the frame to the owner, waits until it has been handled, then writes the next
// queued frame (or goes idle) when the reply answered the frame in flight. A reply owed by
// a re-sent frame, and the answer to the link's own question, reach nobody; a stray one
// reaches the owner but moves nothing on.
bool LinkProcessor::deliver(BSTM frame) {
    using Take = ReplyAccounting::Take;
    Take take;
    {
        std::lock_guard lock(mutex_);
        if (stop_) return false;
        const std::uint32_t ms = msSince(sentAtMs_);
        take = replies_.reply(inFlightLocked(), frame, nowMs());
        if (medium_ == LinkMedium::Serial) pushRecordLocked({Record::Kind::Read, frame, 0, 0, 0});
        if (take == Take::Absorbed) return true;
        if (take == Take::Answer && askInFlight_) {
            // The answer to the link's own question: every owed reply has come before it.
            askInFlight_ = false;
            moveOnLocked();
            return true;
        }
        pushRecordLocked({Record::Kind::Frame, std::move(frame), ms, 0, 0});
        deliveryDone_ = false;
    }

    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return deliveryDone_ || stop_; });
    if (stop_) return false;
    if (take != Take::Answer) return true;
    moveOnLocked();
    return true;
}

void LinkProcessor::moveOnLocked() {
    // A re-sent frame's owed replies are owed for the time-out it was written with; owed
    // acknowledgements cannot be told from the next frame's, so the link asks first.
    if (replies_.answered(nowMs(), frameTimeoutMs_, sendBuffer_.bytes)) {
        askFirstLocked();
        return;
    }
    if (auto next = queue_.next()) {
        sentAtMs_ = nowMs();
        loadSendBufferLocked(*next);
    }
}

void LinkProcessor::askFirstLocked() {
    TaggedFrame ask{LCmd::BuildFrame(LCmd(unitId_, Mcs::MCS_GET_LEVELS), 1), {}};
    ask.timeoutMs = sendBuffer_.timeoutMs; // it waits as the frame it follows did
    sentAtMs_ = nowMs();
    loadSendBufferLocked(ask);
    askInFlight_ = true;
}

const TaggedFrame* LinkProcessor::inFlightLocked() const {
    return queue_.busy() && !sendRequested_ ? &sendBuffer_ : nullptr;
}

int LinkProcessor::waitTimeoutMsLocked() const {
    if (!inFlightLocked()) return scaledTimeoutMs_;
    if (!frameLongWait_) return frameTimeoutMs_;
    // A long wait: written again after the online time-out, given up when its own ran out.
    const std::int64_t left = frameDeadlineMs_ - nowMs();
    return left > 0 ? int(std::min<std::int64_t>(left, frameResendMs_)) : frameResendMs_;
}

// False when the transport failed and the worker is to end.
bool LinkProcessor::writeRequested() {
    BSTM bytes;
    {
        std::lock_guard lock(mutex_);
        if (!sendRequested_ || replies_.holding(nowMs())) return true;
        sendRequested_ = false;
        bytes = sendBuffer_.bytes;
        const int timeoutMs = sendBuffer_.timeoutMs > 0 ? sendBuffer_.timeoutMs : timeoutMs_;
        frameTimeoutMs_ = scaled(timeoutMs);
        frameLongWait_ = timeoutMs > LinkTiming::LongestResentTimeoutMs;
        frameResendMs_ =
            frameLongWait_ ? std::min(scaledResendMs_, frameTimeoutMs_) : frameTimeoutMs_;
        frameDeadlineMs_ = nowMs() + frameTimeoutMs_;
        replies_.frameTaken();
        // Taken for the transport: from here the report may not call it unsent.
        if (!bytes.empty()) replies_.writeStarted();
    }
    resend_.frameWritten();
    return bytes.empty() || writeFrame(bytes);
}

// False when the transport failed and the worker is to end.
bool LinkProcessor::applyTimeoutRule() {
    BSTM bytes;
    bool gaveUp = false;
    int argument = 0;
    {
        std::lock_guard lock(mutex_);
        const bool inFlight = queue_.busy();
        replies_.timedOut(inFlight, nowMs());
        using LongWait = ResendRule::LongWait;
        LongWait longWait = LongWait::None;
        if (inFlight && frameLongWait_)
            longWait = nowMs() >= frameDeadlineMs_ ? LongWait::Over : LongWait::Running;
        switch (resend_.timeout(maxResends_, longWait)) {
        case ResendRule::Action::Resend:
            if (!givenUp_) bytes = sendBuffer_.bytes;
            break;
        case ResendRule::Action::Wait:
            break;
        case ResendRule::Action::GiveUp:
            // The frame keeps its bytes and its change: the report names it by that.
            gaveUp = true;
            givenUp_ = true;
            argument = byteOf(sendBuffer_.bytes, 3);
            break;
        }
    }
    if (!bytes.empty() && !writeFrame(bytes)) return false;
    if (gaveUp) postNotice(LinkNotify::LINK_NO_REPLY, argument);
    return true;
}

// Writes through the transport. USB and Ethernet report every frame written as a traffic
// line. A transport that failed ends the link at once, as a failed port does: false.
bool LinkProcessor::writeFrame(const BSTM& bytes) {
    if (medium_ == LinkMedium::Net) lastWritten_ = bytes;
    {
        std::lock_guard lock(mutex_);
        replies_.writeStarted();
    }
    const LinkTransport::WriteResult result = transport_->write(bytes.data(), int(bytes.size()));
    {
        std::lock_guard lock(mutex_);
        // Without a frame in flight the time-out rule re-sent the last frame: its reply is
        // owed.
        replies_.writeEnded(queue_.busy(), result == LinkTransport::WriteResult::Written, nowMs(),
                            frameTimeoutMs_, bytes);
        if (result != LinkTransport::WriteResult::Skipped && medium_ != LinkMedium::Serial)
            pushRecordLocked({Record::Kind::Written, bytes, 0, 0, 0});
    }
    if (result != LinkTransport::WriteResult::Failed) return true;
    endWithNotice(LinkNotify::LINK_PORT_ERROR, false);
    return false;
}

void LinkProcessor::endWithNotice(int code, bool useByte3) {
    int argument;
    {
        std::lock_guard lock(mutex_);
        argument = byteOf(sendBuffer_.bytes, useByte3 ? 3 : 2);
    }
    postNotice(code, argument);
}

void LinkProcessor::wakeWorker() {
    const std::uint64_t one = 1;
    if (wakeFd_ < 0) return;
    const ssize_t n = ::write(wakeFd_, &one, sizeof one);
    (void)n; // a full counter already wakes the worker
}

void LinkProcessor::drainWakeFd() {
    std::uint64_t value;
    const ssize_t n = ::read(wakeFd_, &value, sizeof value);
    (void)n;
}

// ---- shared --------------------------------------------------------------------------

// Puts a new frame into the send buffer for the worker to write; a serial link also
// reports it as a traffic line.
void LinkProcessor::loadSendBufferLocked(const TaggedFrame& frame) {
    sendBuffer_ = frame;
    sendRequested_ = true;
    givenUp_ = false;
    askInFlight_ = false;
    if (medium_ == LinkMedium::Serial)
        pushRecordLocked({Record::Kind::Written, frame.bytes, 0, 0, 0});
}

// Under mutex_, so that the records keep the order of the changes they report.
void LinkProcessor::pushRecordLocked(Record record) {
    mailbox_->push(std::move(record));
}

void LinkProcessor::postNotice(int code, int argument) {
    std::lock_guard lock(mutex_);
    pushRecordLocked({Record::Kind::Notice, {}, 0, code, argument});
}

// ---- main thread: the mailbox --------------------------------------------------------

// Hands one record to the owner; the mailbox hands them over in order. A handler may close
// or delete this processor; after it nothing of it is touched unless it still exists.
// Frames that arrive after Close are dropped; notices and traffic lines still go out.
void LinkProcessor::handleRecord(const Record& r) {
    switch (r.kind) {
    case Record::Kind::Frame: {
        bool closed;
        {
            std::lock_guard lock(mutex_);
            closed = stop_;
        }
        const std::shared_ptr<bool> alive = alive_;
        if (!closed) owner_.OnLinkFrame(r.bytes, r.replyMs);
        if (!*alive) return;
        {
            std::lock_guard lock(mutex_);
            deliveryDone_ = true;
        }
        changed_.notify_all();
        break;
    }
    case Record::Kind::Notice:
        owner_.OnLinkNotify(r.code, r.argument, generation_);
        break;
    case Record::Kind::Written:
        owner_.OnLinkTraffic(LinkTraffic::Written, r.bytes.data(), int(r.bytes.size()));
        break;
    case Record::Kind::Read:
        owner_.OnLinkTraffic(LinkTraffic::Read, r.bytes.data(), int(r.bytes.size()));
        break;
    case Record::Kind::Rewritten:
        owner_.OnLinkTraffic(LinkTraffic::Rewritten, r.bytes.data(), int(r.bytes.size()));
        break;
    }
}
