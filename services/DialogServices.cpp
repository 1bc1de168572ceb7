/*
 * Provides a DialogServices that does nothing, for dialogs built without a main window.
 */
#include "services/DialogServices.h"

namespace {

class NoDialogServices final : public DialogServices {
public:
    // Translate hands the key back unchanged, so a dialog shows its keys as text.
    QString Translate(const QString& key) const override { return key; }
    bool IsOnline() const override { return false; }
    // The id 1 is the lowest in the 1..254 range that GetDeviceId documents.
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
    // A null name tells callers that there is no channel name to show.
    const std::uint8_t* GetChannelName(int) const override { return nullptr; }
    void SetChannelName(int, std::span<const std::uint8_t>) override {}
};

} // namespace

DialogServices& DialogServices::none() {
    // Every caller gets the same function-local instance, which is built on the first call.
    static NoDialogServices services;
    return services;
}
