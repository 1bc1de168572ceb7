#pragma once
#include "device/CommandSink.h"

#include <QString>

#include <cstdint>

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
};

// The services of the running program: the main window while it exists, a fake in tests.
extern WindowServices* windowServices;
