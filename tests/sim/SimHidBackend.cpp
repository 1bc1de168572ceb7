/*
 * Simulates a HID bus for tests. The backend owns the attached devices and lets each be checked
 * out by one holder at a time. writeReport, on any thread, trims each output report to one frame
 * and hands it to the device's session. It splits every reply into 64-byte input reports and
 * queues them with a due time in the device's held_ deque, then posts a wake-up to the backend's
 * PostedCalls context. There a single-shot timer runs deliverDue, which pops what is due, pushes
 * it into the input queue of a checked-out device, carries out a held unplug and posts again for
 * the rest. Each device's state is guarded by its own mutex; backend_ is cleared on unplug and
 * when the backend is destroyed, so later writes post nothing.
 */
#include "tests/sim/SimHidBackend.h"

#include "platform/PostedCalls.h"

#include "tests/sim/SimProcessor.h"
#include "tests/sim/SimSession.h"

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {
// Index of LEN within the frame, i.e. after the report ID byte.
constexpr int FrameLengthByte = 4; // LEN of a frame: the frame is LEN + 8 bytes
constexpr int FrameOverhead = 8;
} // namespace

SimHidDevice::SimHidDevice(HidDeviceInfo info, SimProcessor* processor, int outputReportLength)
    : info_(std::move(info)), processor_(processor), outputReportLength_(outputReportLength) {
    // Without a processor there is no session, so writes are only recorded and never answered.
    if (processor_) session_ = std::make_unique<SimSession>(*processor_);
}

SimHidDevice::~SimHidDevice() = default;

int SimHidDevice::writeReport(const std::uint8_t* report, int length) {
    if (!report || length <= 0) return -1;
    std::lock_guard lock(mutex_);
    // Once unplugged a write is refused and not recorded either.
    if (!attached_) return -1;
    written_.emplace_back(report, report + length);
    // A report must reach the LEN byte (report ID plus frame bytes 0..4, so at least 6 bytes); a
    // shorter one is recorded and reported as written but not passed on.
    if (!session_ || length < 1 + FrameLengthByte + 1) return length;
    // Byte 0 is the report ID; the frame follows and its length byte says where it ends.
    const int frameLength = std::min(int(report[1 + FrameLengthByte]) + FrameOverhead, length - 1);
    // The frame is LEN + 8 bytes, capped by what the report holds after its ID. With a 65-byte
    // report, LEN 3 gives 11 bytes and LEN 200 gives 208, capped to 64.
    const std::vector<SimOutput> outputs =
        session_->receive(std::span(report + 1, std::size_t(frameLength)));
    // One time base for every reply of this write, so their delays are measured from the same
    // instant.
    const auto now = std::chrono::steady_clock::now();
    for (const SimOutput& out : outputs) {
        // Replies keep their order even when a later one has a shorter delay.
        auto due = now + std::chrono::milliseconds(out.delayMs);
        // Example: a first reply due at +50 ms and a second with 10 ms delay both end up due at
        // +50 ms, and the deque stays sorted by due time.
        if (!held_.empty()) due = std::max(due, held_.back().due);
        // One reply per input report; anything longer (junk put in front) takes several.
        for (std::size_t at = 0; at < out.bytes.size(); at += InputReportBytes) {
            // Every chunk is a full zero-filled report. A 70-byte reply gives two reports, the
            // second holding 6 bytes and 58 zeros.
            std::vector<std::uint8_t> data(InputReportBytes, 0);
            const std::size_t n = std::min<std::size_t>(InputReportBytes, out.bytes.size() - at);
            std::copy_n(out.bytes.begin() + std::ptrdiff_t(at), n, data.begin());
            held_.push_back({due, std::move(data)});
        }
        // One wake-up per reply, posted while the lock is held. A wake-up that finds nothing due
        // just waits again for the front entry.
        if (backend_) backend_->postDue(self_, out.delayMs);
    }
    // leaving_ makes sure the unplug marker is queued only once, even if more writes arrive while
    // it is held.
    if (session_->closeRequested() && !leaving_) {
        leaving_ = true;
        if (session_->dropHeld()) held_.clear(); // the processor stopped mid-stream
        // The marker takes the last held entry's due time, so it comes after every queued reply;
        // with nothing held it is due now.
        held_.push_back({held_.empty() ? now : held_.back().due, {}, true});
        if (backend_) backend_->postDue(self_, 0);
    }
    return length;
}

bool SimHidDevice::isOpen() const {
    std::lock_guard lock(mutex_);
    return attached_ && checkedOut_;
}

void SimHidDevice::refuseOpen(const QString& reason) {
    std::lock_guard lock(mutex_);
    refusal_ = reason;
}

// Returns a copy taken under the lock, so a test can read while other threads keep writing.
std::vector<std::vector<std::uint8_t>> SimHidDevice::writtenReports() const {
    std::lock_guard lock(mutex_);
    return written_;
}

bool SimHidDevice::isCheckedOut() const {
    std::lock_guard lock(mutex_);
    return checkedOut_;
}

bool SimHidDevice::isAttached() const {
    std::lock_guard lock(mutex_);
    return attached_;
}

int SimHidDevice::checkOuts() const {
    std::lock_guard lock(mutex_);
    return checkOuts_;
}

SimHidBackend::SimHidBackend() : context_(std::make_unique<PostedCalls>()) {}

// Clearing backend_ under each device's lock keeps writes on other threads from posting into this
// backend. Deleting context_ then drops the calls already posted.
SimHidBackend::~SimHidBackend() {
    for (const auto& device : attached_) {
        std::lock_guard lock(device->mutex_);
        device->backend_ = nullptr;
    }
    context_.reset();
}

std::shared_ptr<SimHidDevice> SimHidBackend::plug(std::uint16_t vendorId, std::uint16_t productId,
                                                  SimProcessor* processor, int outputReportLength,
                                                  bool announce) {
    HidDeviceInfo info;
    info.vendorId = vendorId;
    info.productId = productId;
    // Paths are unique per backend: sim-hid-0, sim-hid-1 and so on.
    info.path = QString("sim-hid-%1").arg(nextPath_++);
    auto device = std::make_shared<SimHidDevice>(info, processor, outputReportLength);
    {
        std::lock_guard lock(device->mutex_);
        // A weak self-reference: postDue captures it, so a timer that fires after the device is
        // gone does nothing.
        device->self_ = device;
        device->backend_ = this;
        device->attached_ = true;
    }
    attached_.push_back(device);
    if (announce && events_.deviceChange) events_.deviceChange();
    return device;
}

void SimHidBackend::unplug(const std::shared_ptr<SimHidDevice>& device) {
    // An unknown or already unplugged device is ignored, so the events are raised once.
    const auto it = std::find(attached_.begin(), attached_.end(), device);
    if (it == attached_.end()) return;
    attached_.erase(it);
    {
        std::lock_guard lock(device->mutex_);
        device->attached_ = false;
        // Clearing checkedOut_ makes any handle still held report not open and drops later
        // deliveries.
        device->checkedOut_ = false;
        device->backend_ = nullptr;
    }
    // The events are raised after the device lock is released, so handlers may call back into the
    // device.
    if (events_.deviceUnplug) events_.deviceUnplug(device->info());
    if (events_.deviceChange) events_.deviceChange();
}

void SimHidBackend::deliver(const std::shared_ptr<SimHidDevice>& device,
                            const std::vector<std::uint8_t>& data) {
    deliverIfCheckedOut(device, data);
}

void SimHidBackend::failRead(const std::shared_ptr<SimHidDevice>& device, int code) {
    if (device->isCheckedOut() && events_.deviceDataError)
        events_.deviceDataError(device->info(), code);
}

void SimHidBackend::setEvents(HidEvents events) {
    events_ = std::move(events);
}

std::vector<HidDeviceInfo> SimHidBackend::enumerate() {
    // A snapshot. Indices given to checkOutByIndex refer to it, so plugging afterwards does not
    // shift them; a device unplugged since then fails the attached_ check.
    listed_ = attached_;
    std::vector<HidDeviceInfo> out;
    for (const auto& device : listed_)
        out.push_back(device->info());
    return out;
}

std::shared_ptr<HidDeviceHandle> SimHidBackend::checkOutByIndex(int index) {
    // Cleared on every call, so openError only describes the latest failed check-out.
    openError_.clear();
    if (index < 0 || index >= int(listed_.size())) return nullptr;
    const auto& device = listed_[std::size_t(index)];
    std::lock_guard lock(device->mutex_);
    // The refusal is checked first, so a refused device reports its reason whatever its other
    // state.
    if (!device->refusal_.isEmpty()) {
        openError_ = device->refusal_;
        return nullptr;
    }
    if (!device->attached_ || device->checkedOut_) return nullptr;
    device->checkedOut_ = true;
    ++device->checkOuts_;
    return device;
}

void SimHidBackend::checkIn(const std::shared_ptr<HidDeviceHandle>& device) {
    // Matched by raw pointer among the attached devices; an unplugged device was already checked
    // in by unplug.
    for (const auto& d : attached_) {
        if (d.get() != device.get()) continue;
        std::lock_guard lock(d->mutex_);
        d->checkedOut_ = false;
    }
}

void SimHidBackend::postDue(std::weak_ptr<SimHidDevice> device, int delayMs) {
    PostedCalls* context = context_.get();
    // The post moves the work onto the context. Using the context as the timer's receiver means
    // destroying it cancels timers still pending.
    context->post([this, context, device = std::move(device), delayMs] {
        QTimer::singleShot(std::max(0, delayMs), Qt::PreciseTimer, context, [this, device] {
            if (const auto d = device.lock()) deliverDue(d);
        });
    });
}

void SimHidBackend::deliverDue(const std::shared_ptr<SimHidDevice>& device) {
    const auto now = std::chrono::steady_clock::now();
    std::vector<SimHidDevice::Held> due;
    int waitMs = -1;
    {
        std::lock_guard lock(device->mutex_);
        // Due times never decrease, so the first entry not yet due ends the scan.
        while (!device->held_.empty() && device->held_.front().due <= now) {
            due.push_back(std::move(device->held_.front()));
            device->held_.pop_front();
        }
        // Rounded up so the next wake-up never comes early; 2.3 ms left gives 3.
        if (!device->held_.empty())
            waitMs =
                int(std::chrono::ceil<std::chrono::milliseconds>(device->held_.front().due - now)
                        .count());
    }
    // Delivery happens outside the lock, since pushing input and unplug raise events and take
    // locks of their own.
    for (const SimHidDevice::Held& h : due) {
        if (h.unplug) {
            // Entries behind the marker are not delivered, and no further wake-up is posted.
            unplug(device);
            return;
        }
        deliverIfCheckedOut(device, h.data);
    }
    if (waitMs >= 0) postDue(device, waitMs);
}

void SimHidBackend::deliverIfCheckedOut(const std::shared_ptr<SimHidDevice>& device,
                                        const std::vector<std::uint8_t>& data) {
    // Reports for a device that is not checked out are discarded.
    if (device->isCheckedOut()) device->input().push(data.data(), int(data.size()));
}
