#include "platform/HidapiBackend.h"

#include "platform/PostedCalls.h"

#include <QObject>
#include <QTimer>

#include <hidapi/hidapi.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

// An open hidraw device: a read thread putting each input report into the device's queue
// (for the reader that took them) and posting a read failure to the backend, and writes from
// any thread under a short lock that close() also takes, so a device is never closed in the
// middle of a write.
class HidapiBackend::Device final : public HidDeviceHandle {
public:
    Device(HidDeviceInfo info, hid_device* handle, std::uint64_t serial)
        : info_(std::move(info)), serial_(serial), handle_(handle) {}
    ~Device() override { close(); }

    const HidDeviceInfo& info() const override { return info_; }
    int outputReportLength() const override { return OutputReportBytes; }

    int writeReport(const std::uint8_t* report, int length) override {
        if (!report || length <= 0) return -1;
        std::lock_guard lock(writeMutex_);
        if (!handle_) return -1;
        return hid_write(handle_, report, std::size_t(length));
    }

    bool isOpen() const override {
        std::lock_guard lock(writeMutex_);
        return handle_ != nullptr;
    }

    std::uint64_t serial() const { return serial_; }

    // Starts the read thread; a read failure goes to the backend through context.
    void startReading(HidapiBackend* backend, PostedCalls* context) {
        reader_ = std::thread([this, backend, context] { readLoop(backend, context); });
    }

    // Stops the read thread and closes the device; later writes fail.
    void close() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        std::lock_guard lock(writeMutex_);
        if (handle_) hid_close(handle_);
        handle_ = nullptr;
    }

private:
    void readLoop(HidapiBackend* backend, PostedCalls* context) {
        std::vector<std::uint8_t> buffer(InputReportBytes);
        const std::uint64_t serial = serial_;
        while (!stop_) {
            const int n = hid_read_timeout(handle_, buffer.data(), buffer.size(), ReadWaitMs);
            if (n < 0) {
                const int code = errno != 0 ? errno : ENODEV;
                context->post([backend, serial, code] { backend->onReadError(serial, code); });
                return;
            }
            if (n > 0) input().push(buffer.data(), n);
        }
    }

    const HidDeviceInfo info_;
    const std::uint64_t serial_;
    mutable std::mutex writeMutex_; // guards handle_ against close
    hid_device* handle_;            // read by the reader without the lock: close joins it first
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

HidapiBackend::HidapiBackend()
    : initialised_(hid_init() == 0), context_(std::make_unique<PostedCalls>()) {}

HidapiBackend::~HidapiBackend() {
    if (watchTimer_) watchTimer_->stop();
    for (const auto& device : checkedOut_)
        device->close();
    checkedOut_.clear();
    context_.reset(); // drops read failures posted but not yet delivered
    if (initialised_) hid_exit();
}

void HidapiBackend::setEvents(HidEvents events) {
    events_ = std::move(events);
    if (!events_.deviceChange) {
        if (watchTimer_) watchTimer_->stop();
        return;
    }
    present_ = listAttached();
    if (!watchTimer_) {
        watchTimer_ = std::make_unique<QTimer>();
        watchTimer_->setInterval(WatchIntervalMs);
        QObject::connect(watchTimer_.get(), &QTimer::timeout, context_.get(), [this] { watch(); });
    }
    watchTimer_->start();
}

std::vector<HidDeviceInfo> HidapiBackend::listAttached() {
    std::vector<HidDeviceInfo> out;
    hid_device_info* all = hid_enumerate(0, 0);
    for (const hid_device_info* d = all; d; d = d->next) {
        HidDeviceInfo info;
        info.vendorId = d->vendor_id;
        info.productId = d->product_id;
        info.path = QString::fromLocal8Bit(d->path ? d->path : "");
        out.push_back(std::move(info));
    }
    hid_free_enumeration(all);
    return out;
}

std::vector<HidDeviceInfo> HidapiBackend::enumerate() {
    if (!initialised_) return {};
    listed_ = listAttached();
    return listed_;
}

std::shared_ptr<HidDeviceHandle> HidapiBackend::checkOutByIndex(int index) {
    openError_.clear();
    if (index < 0 || index >= int(listed_.size())) return nullptr;
    const HidDeviceInfo& info = listed_[std::size_t(index)];
    for (const auto& device : checkedOut_)
        if (device->info().path == info.path) return nullptr;
    errno = 0;
    hid_device* handle = hid_open_path(info.path.toLocal8Bit().constData());
    if (!handle) {
        // The system's short word ("Permission denied"); hidapi's own longer text when the
        // system left none.
        const int code = errno;
        const wchar_t* reason = hid_error(nullptr);
        openError_ = code != 0           ? QString::fromLocal8Bit(std::strerror(code))
                     : reason && *reason ? QString::fromWCharArray(reason)
                                         : QString();
        return nullptr;
    }
    auto device = std::make_shared<Device>(info, handle, nextSerial_++);
    device->startReading(this, context_.get());
    checkedOut_.push_back(device);
    return device;
}

void HidapiBackend::checkIn(const std::shared_ptr<HidDeviceHandle>& device) {
    const auto it = std::find_if(checkedOut_.begin(), checkedOut_.end(),
                                 [&](const auto& d) { return d.get() == device.get(); });
    if (it == checkedOut_.end()) return;
    (*it)->close();
    checkedOut_.erase(it);
}

std::shared_ptr<HidapiBackend::Device> HidapiBackend::checkedOut(std::uint64_t serial) const {
    for (const auto& device : checkedOut_)
        if (device->serial() == serial) return device;
    return nullptr;
}

void HidapiBackend::watch() {
    std::vector<HidDeviceInfo> now = listAttached();
    auto contains = [](const std::vector<HidDeviceInfo>& list, const QString& path) {
        return std::any_of(list.begin(), list.end(),
                           [&](const HidDeviceInfo& d) { return d.path == path; });
    };
    bool changed = now.size() != present_.size();
    std::vector<HidDeviceInfo> gone;
    for (const HidDeviceInfo& d : present_)
        if (!contains(now, d.path)) gone.push_back(d);
    for (const HidDeviceInfo& d : now)
        if (!contains(present_, d.path)) changed = true;
    present_ = std::move(now);
    for (const HidDeviceInfo& d : gone) {
        changed = true;
        const auto it = std::find_if(checkedOut_.begin(), checkedOut_.end(),
                                     [&](const auto& c) { return c->info().path == d.path; });
        if (it != checkedOut_.end()) {
            (*it)->close();
            checkedOut_.erase(it);
        }
        if (events_.deviceUnplug) events_.deviceUnplug(d);
    }
    if (changed && events_.deviceChange) events_.deviceChange();
}

void HidapiBackend::onReadError(std::uint64_t serial, int code) {
    const auto device = checkedOut(serial);
    if (!device) return;
    // A device that has gone is reported as unplugged, not as a read error.
    watch();
    if (checkedOut(serial) && events_.deviceDataError)
        events_.deviceDataError(device->info(), code);
}
