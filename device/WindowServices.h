#pragma once
#include "device/CommandSink.h"

#include <QString>

#include <cstdint>
#include <span>

class LUnitControl;

// What the editor windows and dialogs use of the main window: the exchange, the model, the
// language, the converters between editor values and processor codes, and the link-group
// services. The main window implements it; tests use a recording fake.
class WindowServices : public CommandSink {
public:
    // ---- language and model ----
    // A text by key in the current language.
    virtual QString Translate(const QString& key) const = 0;
    // The device parameter model; lives for the whole run.
    virtual LUnitControl* GetModel() const = 0;
    virtual bool IsOnline() const = 0;
    virtual void SetBulkUpdate(int flag) = 0;

    // ---- converters between the EQ editors' values and the processor's codes ----
    virtual int QToCode(double q) const = 0;
    virtual int GainToCode(double dB) const = 0;
    virtual int FreqToCode(double hz) const = 0;
    virtual double CodeToFreq(int code) const = 0;
    virtual double CodeToGain(int code) const = 0;

    // ---- link groups and the views that follow them ----
    virtual int GetLinkGroup(int ch) const = 0;
    // Mark the editors of ch's link group (ch's own included) for reloading on activation.
    virtual void MarkLinkedPeqIn(std::uint8_t ch) = 0;
    virtual void MarkLinkedPeqOut(std::uint8_t ch) = 0;
    virtual void MarkLinkedComp(std::uint8_t ch) = 0;
    virtual void MarkLinkedGate(std::uint8_t ch) = 0;
    virtual void SetCompParam(int ch, int p, int v) = 0;
    virtual void SetGateParam(int ch, int p, int v) = 0;
    virtual void CopyChannel(int src, int dst, bool refresh) = 0;
    virtual void SetLinkMask(int ch, int mask) = 0;
    virtual void ReloadParameters() = 0;
    virtual void RedrawDiagram() = 0;

    // ---- the dialogs' services ----
    // The processor's IPv4 address (first octet in the lowest byte), 0 when unset.
    virtual std::uint32_t GetDeviceIp() const = 0;
    virtual void SetDeviceIp(std::uint32_t value) = 0;
    // Ignores ids outside 1..254.
    virtual void SetDeviceId(int id) = 0;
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
    // null without a model.
    virtual const std::uint8_t* GetChannelName(int ch) const = 0;
    // Shows the name on the block diagram, stores it in the model and sends it.
    virtual void SetChannelName(int ch, std::span<const std::uint8_t> name) = 0;
};

// The services of the running program: the main window while it exists, a fake in tests.
extern WindowServices* windowServices;
