#pragma once
#include <QString>

#include <cstdint>

// What the scan dialog needs from the window that owns the links (the main window in the
// program): which transports can be tried, opening and closing one link at a time, and the
// windows the dialog's buttons lead to. Main thread only.
class ScanOwner {
public:
    virtual ~ScanOwner() = default;

    // A processor's HID device is held, so USB is tried first.
    virtual bool HasHidDevice() const = 0;
    // When no processor is held but one is listed on USB that cannot be opened: why; else
    // empty.
    virtual QString GetHidOpenError() const = 0;
    // The processor's IPv4 address (first octet in the lowest byte); 0 leaves Ethernet out.
    virtual std::uint32_t GetDeviceIp() const = 0;
    // The serial port the next serial attempt opens.
    virtual void SetComPortName(const QString& name) = 0;
    virtual void OpenUsbLink() = 0;
    virtual void OpenNetLink() = 0;
    virtual void OpenComLink() = 0;
    virtual void ActivateClientSocket() = 0;
    virtual void CloseLink() = 0;
    virtual void CloseProgressWindow() = 0;
    // Lists the HID devices again before a new scan.
    virtual void RecheckHidDevice() = 0;
    // The device id and address dialog.
    virtual void NetworkSetupClick() = 0;
    virtual void EnableLinkButton() = 0;
};
