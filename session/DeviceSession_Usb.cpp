// The USB link's device side: finding and holding the processor's HID device, which the
// session hands to the USB link (its transport reads and writes it), and the controller's
// arrival, removal and read-error events.
#include "platform/Environment.h"
#include "platform/HidBackend.h"
#include "session/DeviceSession.h"

#include <cstring>
#include <vector>

namespace {
constexpr std::uint16_t UsbVendorId = 0x0168;
constexpr std::uint16_t UsbProductId = 0x0821;
const char* const UnknownOpenError = "reason unknown";

bool isProcessor(const HidDeviceInfo& device) {
    return device.vendorId == UsbVendorId && device.productId == UsbProductId;
}
} // namespace

void DeviceSession::AttachHidController() {
    HidCtl = &Environment::get().hid();
    HidEvents events;
    events.deviceChange = [this] { HidCtlDeviceChange(); };
    events.deviceDataError = [this](const HidDeviceInfo& device, int code) {
        HidCtlDeviceDataError(device, code);
    };
    events.deviceUnplug = [this](const HidDeviceInfo& device) { HidCtlDeviceUnplug(device); };
    HidCtl->setEvents(std::move(events));
    HidCtlDeviceChange();
}

void DeviceSession::HidCtlDeviceChange() {
    if (!HidCtl) return;
    hidOpenError_.clear();
    const std::vector<HidDeviceInfo> devices = HidCtl->enumerate();
    for (int i = 0; i < int(devices.size()); ++i)
        if (!HidCtlEnumerate(devices[std::size_t(i)], i)) break;
    if (HidDevice) hidOpenError_.clear();
}

bool DeviceSession::HidCtlEnumerate(const HidDeviceInfo& device, int index) {
    if (!isProcessor(device)) return true;
    if (HidDevice && HidDevice->info().path == device.path) {
        HidIndex = index; // the held device, perhaps listed at another place
        return true;
    }
    // The device of an open link is not swapped for another processor under it.
    if (HidDevice && UsbLink) return true;
    std::shared_ptr<HidDeviceHandle> taken = HidCtl->checkOutByIndex(index);
    if (!taken) {
        // Listed but not opened: the scan says so instead of only "No Device found."
        hidOpenError_ = HidCtl->openError();
        if (hidOpenError_.isEmpty()) hidOpenError_ = UnknownOpenError;
        return true;
    }
    // The last processor listed is held; an earlier one goes back to the controller.
    if (HidDevice) HidCtl->checkIn(HidDevice);
    HidDevice = std::move(taken);
    HidIndex = index;
    emit hidHeld();
    return true;
}

void DeviceSession::HidCtlDeviceUnplug(const HidDeviceInfo& device) {
    if (!isProcessor(device)) return;
    // Only the held processor matters; another one leaving changes nothing.
    if (!HidDevice || HidDevice->info().path != device.path) return;
    HidCtl->checkIn(HidDevice);
    HidDevice.reset(); // an open link's transport keeps its share: its writes go nowhere now
    emit hidUnplugged();
    if (UsbLink && !drainTakesLinkEnd()) emit usbLinkLost(UsbLink->Generation());
}

void DeviceSession::RecheckHidDevice() {
    if (!HidCtl) return;
    HidCtlDeviceChange(); // the controller reads its device list again first
    if (!HidDevice) return;
    HidCtl->checkIn(HidDevice);
    HidDevice = HidCtl->checkOutByIndex(HidIndex);
}

void DeviceSession::HidCtlDeviceDataError(const HidDeviceInfo&, int errorCode) {
    emit messageRequested("READ ERROR: " + QString::fromLocal8Bit(std::strerror(errorCode)));
    // A device that cannot be read ends its link now rather than after the re-sends.
    if (UsbLink) EndLinkAtOnce();
}
