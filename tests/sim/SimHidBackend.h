#pragma once
#include "platform/HidBackend.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class PostedCalls;
class SimHidBackend;
class SimProcessor;
class SimSession;

// A simulated HID device. With a processor behind it, every output report written is read
// as report ID + one request frame, and each reply comes back as one input report of
// InputReportBytes data bytes (the reply, then zeros), after the reply's delay and in the
// order the replies were made: the main thread puts it into the device's input queue, as the
// real controller's read thread does. Every report written is kept for inspection. A device
// whose session closes (SimFaults::closeAfterFrames) leaves the bus once the replies it still
// writes are delivered (at once with SimFaults::closeUnanswered, whose held replies are never
// delivered), as a processor that is switched off.
class SimHidDevice final : public HidDeviceHandle {
public:
    static constexpr int InputReportBytes = 64;

    SimHidDevice(HidDeviceInfo info, SimProcessor* processor, int outputReportLength);
    ~SimHidDevice() override;

    const HidDeviceInfo& info() const override { return info_; }
    int outputReportLength() const override { return outputReportLength_; }
    // Any thread. Refused (-1) once the device is unplugged.
    int writeReport(const std::uint8_t* report, int length) override;
    // Attached and checked out.
    bool isOpen() const override;

    // Main thread. From now on a check-out fails with this reason (as a device the user
    // has no permission for does); empty lets it be opened again.
    void refuseOpen(const QString& reason);

    std::vector<std::vector<std::uint8_t>> writtenReports() const;
    bool isCheckedOut() const;
    bool isAttached() const;
    int checkOuts() const;

private:
    friend class SimHidBackend;

    const HidDeviceInfo info_;
    SimProcessor* const processor_;
    const int outputReportLength_;

    mutable std::mutex mutex_; // guards every member below
    // Replies (and the unplug) waiting for their time, in order; delivered by the backend.
    struct Held {
        std::chrono::steady_clock::time_point due;
        std::vector<std::uint8_t> data;
        bool unplug = false;
    };
    std::unique_ptr<SimSession> session_;
    std::deque<Held> held_;
    bool leaving_ = false;             // the unplug is held
    SimHidBackend* backend_ = nullptr; // set while attached to a living backend
    std::weak_ptr<SimHidDevice> self_;
    bool attached_ = false;
    bool checkedOut_ = false;
    QString refusal_;
    int checkOuts_ = 0;
    std::vector<std::vector<std::uint8_t>> written_;
};

// The HID controller of the tests: devices are plugged and unplugged by the test, input
// reports go into the checked-out device's queue as the real controller puts them there.
class SimHidBackend final : public HidBackend {
public:
    SimHidBackend();
    ~SimHidBackend() override;
    SimHidBackend(const SimHidBackend&) = delete;
    SimHidBackend& operator=(const SimHidBackend&) = delete;

    // Main thread. Attaches a device; with announce, deviceChange is raised.
    std::shared_ptr<SimHidDevice> plug(std::uint16_t vendorId, std::uint16_t productId,
                                       SimProcessor* processor = nullptr,
                                       int outputReportLength = 65, bool announce = true);
    // Main thread. Detaches the device: it stops answering, deviceUnplug and deviceChange
    // are raised.
    void unplug(const std::shared_ptr<SimHidDevice>& device);
    // Main thread. An input report of a checked-out device, into its queue at once.
    void deliver(const std::shared_ptr<SimHidDevice>& device,
                 const std::vector<std::uint8_t>& data);
    // Main thread. A read failure of a checked-out device with a system error code.
    void failRead(const std::shared_ptr<SimHidDevice>& device, int code);

    void setEvents(HidEvents events) override;
    std::vector<HidDeviceInfo> enumerate() override;
    std::shared_ptr<HidDeviceHandle> checkOutByIndex(int index) override;
    void checkIn(const std::shared_ptr<HidDeviceHandle>& device) override;
    QString openError() const override { return openError_; }

private:
    friend class SimHidDevice;
    // Any thread, with the device's lock held: deliver what the device holds once it is due,
    // after about delayMs, on the main thread.
    void postDue(std::weak_ptr<SimHidDevice> device, int delayMs);
    // Main thread: delivers the device's held replies that are due, in order, and unplugs it
    // when its unplug is due; waits again for the rest.
    void deliverDue(const std::shared_ptr<SimHidDevice>& device);
    static void deliverIfCheckedOut(const std::shared_ptr<SimHidDevice>& device,
                                    const std::vector<std::uint8_t>& data);

    std::unique_ptr<PostedCalls> context_; // posted reports run on it; deleting it drops them
    HidEvents events_;
    std::vector<std::shared_ptr<SimHidDevice>> attached_;
    std::vector<std::shared_ptr<SimHidDevice>> listed_;
    int nextPath_ = 0;
    QString openError_;
};
