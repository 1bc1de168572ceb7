#pragma once
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// One attached HID device as an enumeration lists it. The path names it for as long as
// it stays plugged in.
struct HidDeviceInfo {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    QString path;
    QString product;
};

// A device the program has checked out of the controller: its input reports are delivered
// (HidEvents::deviceData) and output reports may be written. The object stays usable for
// as long as someone holds it, also after it was checked in or unplugged; a write then
// fails.
class HidDeviceHandle {
public:
    virtual ~HidDeviceHandle() = default;

    virtual const HidDeviceInfo& info() const = 0;
    // Bytes of one output report, report ID included.
    virtual int outputReportLength() const = 0;
    // Any thread. Writes one output report (byte 0 the report ID); the bytes written, or
    // -1 when the device cannot take it.
    virtual int writeReport(const std::uint8_t* report, int length) = 0;
};

// What the controller tells its user; every call comes on the main thread.
struct HidEvents {
    // A device arrived or left (after deviceUnplug for the one that left).
    std::function<void()> deviceChange;
    // An input report of a checked-out device: its report ID, then the data bytes.
    std::function<void(const HidDeviceInfo&, std::uint8_t reportId, const std::uint8_t* data,
                       int size)>
        deviceData;
    // Reading a checked-out device failed with a system error code (errno).
    std::function<void(const HidDeviceInfo&, int errorCode)> deviceDataError;
    // A device was unplugged; a checked-out one has already stopped delivering.
    std::function<void(const HidDeviceInfo&)> deviceUnplug;
};

// The HID device controller: enumeration, check-out and check-in of devices, input
// reports and arrival/removal notices delivered on the main thread. The program uses the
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
    // Main thread. Opens device `index` of the last enumeration and starts delivering its
    // input reports; null when the index is unknown, the device is already checked out or
    // cannot be opened.
    virtual std::shared_ptr<HidDeviceHandle> checkOutByIndex(int index) = 0;
    // Main thread. Stops delivering the device's reports; it can be checked out again.
    virtual void checkIn(const std::shared_ptr<HidDeviceHandle>& device) = 0;
    // Main thread. Why the last checkOutByIndex returned null, as the system says it
    // ("Permission denied" for a device the user may not open); empty when unknown.
    virtual QString openError() const { return {}; }
};
