/*
 * Provides a ScanOwner that holds no link, returned by ScanOwner::none() as one function-local
 * static: it reports no HID device, an empty error and address 0, which leaves Ethernet out of a
 * scan.
 */
#include "services/ScanOwner.h"

namespace {

class NoScanOwner final : public ScanOwner {
public:
    bool HasHidDevice() const override { return false; }
    QString GetHidOpenError() const override { return {}; }
    std::uint32_t GetDeviceIp() const override { return 0; }
    void SetComPortName(const QString&) override {}
    // Each open attempt reports true without opening anything.
    bool OpenUsbLink() override { return true; }
    bool OpenNetLink() override { return true; }
    bool OpenComLink() override { return true; }
    void ActivateClientSocket() override {}
    void CloseLink() override {}
    void CloseProgressWindow() override {}
    void RecheckHidDevice() override {}
    void NetworkSetupClick() override {}
    void EnableLinkButton() override {}
};

} // namespace

ScanOwner& ScanOwner::none() {
    static NoScanOwner owner;
    return owner;
}
