#pragma once
#include "device/CommandSink.h"
#include "services/DialogServices.h"
#include "services/EditorServices.h"
#include "services/ScanOwner.h"

#include <cstdint>
#include <span>

// The services of no program, for a window a test builds only to look at its own controls (a
// production window is always handed the main window's): texts are their keys, offline, unit id
// 1, no address, no link groups, no channel names, no transport to try, and every action and
// every frame goes nowhere.
namespace NoServices {

class NoEditorServices final : public EditorServices {
public:
    QString Translate(const QString& key) const override { return key; }
    bool IsOnline() const override { return false; }
    int GetLinkGroup(int) const override { return 0; }
    void MarkLinkedPeqIn(std::uint8_t) override {}
    void MarkLinkedPeqOut(std::uint8_t) override {}
    void MarkLinkedComp(std::uint8_t) override {}
    void MarkLinkedGate(std::uint8_t) override {}
    void SetCompParam(int, int, int) override {}
    void SetGateParam(int, int, int) override {}
    void CopyChannel(int, int, bool) override {}
    void SetLinkMask(int, int) override {}
    void ReloadParameters() override {}
    void RedrawDiagram() override {}
};

class NoDialogServices final : public DialogServices {
public:
    QString Translate(const QString& key) const override { return key; }
    bool IsOnline() const override { return false; }
    std::uint8_t GetDeviceId() const override { return 1; }
    void SetDeviceId(int) override {}
    std::uint32_t GetDeviceIp() const override { return 0; }
    void SetDeviceIp(std::uint32_t) override {}
    void StartDisconnect() override {}
    void SetExitConfirmed(int) override {}
    void CloseMainWindow() override {}
    void SetTrafficMonitorVisible(bool) override {}
    void StorePreset(int, const std::uint8_t*) override {}
    void RecallPreset(int) override {}
    void ShowTestSignal() override {}
    const std::uint8_t* GetChannelName(int) const override { return nullptr; }
    void SetChannelName(int, std::span<const std::uint8_t>) override {}
};

class NoScanOwner final : public ScanOwner {
public:
    bool HasHidDevice() const override { return false; }
    QString GetHidOpenError() const override { return {}; }
    std::uint32_t GetDeviceIp() const override { return 0; }
    void SetComPortName(const QString&) override {}
    bool OpenUsbLink() override { return true; } // the watchdog ends the attempt
    bool OpenNetLink() override { return true; } // the watchdog ends the attempt
    bool OpenComLink() override { return true; } // the watchdog ends the attempt
    void ActivateClientSocket() override {}
    void CloseLink() override {}
    void CloseProgressWindow() override {}
    void RecheckHidDevice() override {}
    void NetworkSetupClick() override {}
    void EnableLinkButton() override {}
};

// A sink that drops every frame.
class NullCommandSink final : public CommandSink {
public:
    bool IsBulkUpdate() const override { return false; }
    std::uint8_t GetDeviceId() const override { return 1; }
    void SendCommand(const LCmd&, int, int) override {}
    void SendStep(const LCmd&, const FrameChange&) override {}
    void SendEdit(std::span<const LCmd>, int, EditedChannel) override {}
};

inline EditorServices& editor() {
    static NoEditorServices services;
    return services;
}
inline DialogServices& dialog() {
    static NoDialogServices services;
    return services;
}
inline ScanOwner& scanOwner() {
    static NoScanOwner owner;
    return owner;
}
inline CommandSink& sink() {
    static NullCommandSink sink;
    return sink;
}

} // namespace NoServices
