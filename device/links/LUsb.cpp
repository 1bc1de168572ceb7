/*
 * Wraps the HID device in an HidTransport and starts the shared worker; false when already opened
 * or setup fails.
 */
#include "device/links/LUsb.h"

#include "device/links/HidTransport.h"

bool LUsb::Open(std::shared_ptr<HidDeviceHandle> device) {
    return openTransport(std::make_unique<HidTransport>(std::move(device)));
}
