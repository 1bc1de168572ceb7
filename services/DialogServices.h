#pragma once
#include "services/Translator.h"

#include <cstdint>
#include <span>

// What the small dialogs use of the main window: the language, the device id and address,
// the disconnect and the exit, the traffic monitor's visibility, preset store and recall, the
// test-signal indicator and the channel names. The main window implements it and hands it to
// every dialog it builds; a dialog cannot be built without it.
class DialogServices : public Translator {
public:
    virtual bool IsOnline() const = 0;
    // The processor's unit id, 1..254.
    virtual std::uint8_t GetDeviceId() const = 0;
    // Ignores ids outside 1..254.
    virtual void SetDeviceId(int id) = 0;
    // The processor's IPv4 address (first octet in the lowest byte), 0 when unset.
    virtual std::uint32_t GetDeviceIp() const = 0;
    virtual void SetDeviceIp(std::uint32_t value) = 0;
    // Closes the link once a queued MCS_DISCONNECT has had its time to reach the wire (a
    // pending close goes on undisturbed).
    virtual void StartDisconnect() = 0;
    // 1 once the user has confirmed the exit, 0 when the exit was cancelled.
    virtual void SetExitConfirmed(int confirmed) = 0;
    // Closes the main window, which ends the program once the exit is confirmed.
    virtual void CloseMainWindow() = 0;
    // The traffic monitor tells whether it is visible (lines are made only then).
    virtual void SetTrafficMonitorVisible(bool visible) = 0;
    // Stores the current settings as preset slot 1..30 under a 14-byte name, or recalls it.
    virtual void StorePreset(int slot, const std::uint8_t* name14) = 0;
    virtual void RecallPreset(int preset) = 0;
    // The test-signal indicator from the model's test mode.
    virtual void ShowTestSignal() = 0;
    // The channel's 8 name bytes inside the model (no terminator when the name fills all 8);
    // null when there are none.
    virtual const std::uint8_t* GetChannelName(int ch) const = 0;
    // Shows the name on the block diagram, stores it in the model and sends it.
    virtual void SetChannelName(int ch, std::span<const std::uint8_t> name) = 0;
};
