#pragma once
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// One attached HID device as an enumeration lists it. The path names it for as long as
// it stays plugged in.
struct HidDeviceInfo {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    QString path;
};

// The input reports of one device, waiting for the one reader that took them (the USB
// link's transport, on its worker). The controller pushes each report as it comes, from
// whatever thread reads the device; reports that come while nobody has taken them are
// dropped, as nobody asked for them. The descriptor is readable while a report waits.
class HidInputReports {
public:
    HidInputReports();
    ~HidInputReports();
    HidInputReports(const HidInputReports&) = delete;
    HidInputReports& operator=(const HidInputReports&) = delete;

    // Any thread. From take() on, reports are kept for the reader; release() drops those
    // waiting and every later one until the next take().
    void take();
    void release();
    // Any thread. The data bytes of one report (the report ID apart).
    void push(const std::uint8_t* data, int size);
    // The reader's thread. Takes the oldest waiting report; false when none waits.
    bool pop(std::vector<std::uint8_t>& data);
    // Readable while a report waits; stays the same for the object's life.
    int fd() const { return fd_; }

private:
    static constexpr std::size_t MaxWaiting = 256; // reports kept unread; later ones dropped

    void drainLocked();

    const int fd_;     // an eventfd
    std::mutex mutex_; // guards taken_ and waiting_, and orders the descriptor's signal
    bool taken_ = false;
    std::deque<std::vector<std::uint8_t>> waiting_;
};

// A device the program has checked out of the controller: output reports may be written,
// and its input reports wait in input() for the reader that took them. The object stays
// usable for as long as someone holds it, also after it was checked in or unplugged; it is
// then no longer open and a write fails.
class HidDeviceHandle {
public:
    virtual ~HidDeviceHandle() = default;

    virtual const HidDeviceInfo& info() const = 0;
    // Bytes of one output report, report ID included.
    virtual int outputReportLength() const = 0;
    // Any thread. Writes one output report (byte 0 the report ID); the bytes written, or
    // -1 when the device cannot take it.
    virtual int writeReport(const std::uint8_t* report, int length) = 0;
    // Any thread. False once the device was checked in or unplugged.
    virtual bool isOpen() const = 0;
    // The device's input reports (the processor's reports are unnumbered: ID 0).
    HidInputReports& input() { return input_; }

private:
    HidInputReports input_;
};

// What the controller tells its user; every call comes on the main thread. Input reports
// do not come here: they wait in the device's HidInputReports.
struct HidEvents {
    // A device arrived or left (after deviceUnplug for the one that left).
    std::function<void()> deviceChange;
    // Reading a checked-out device failed with a system error code (errno).
    std::function<void(const HidDeviceInfo&, int errorCode)> deviceDataError;
    // A device was unplugged; a checked-out one has already stopped delivering.
    std::function<void(const HidDeviceInfo&)> deviceUnplug;
};

// The HID device controller: enumeration, check-out and check-in of devices, input
// reports into each checked-out device's queue, and arrival/removal notices delivered on
// the main thread. The program uses the
// hidapi one (HidapiBackend); tests install a simulated one through Environment::hid().
class HidBackend {
public:
    virtual ~HidBackend() = default;

    // Main thread. Where events go from now on; empty functions drop them. Setting events
    // with an empty deviceChange stops any watching for arrivals and removals.
    virtual void setEvents(HidEvents events) = 0;
    // Main thread. The attached devices; an index into this list is what checkOutByIndex
    // takes, until the next enumeration.
    virtual std::vector<HidDeviceInfo> enumerate() = 0;
    // Main thread. Opens device `index` of the last enumeration and starts reading its
    // input reports; null when the index is unknown, the device is already checked out or
    // cannot be opened.
    virtual std::shared_ptr<HidDeviceHandle> checkOutByIndex(int index) = 0;
    // Main thread. Stops reading the device; it can be checked out again.
    virtual void checkIn(const std::shared_ptr<HidDeviceHandle>& device) = 0;
    // Main thread. Why the last checkOutByIndex returned null, as the system says it
    // ("Permission denied" for a device the user may not open); empty when unknown.
    virtual QString openError() const { return {}; }
};
