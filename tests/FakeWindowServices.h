#pragma once
#include "app/Converters.h"
#include "app/LanguageTable.h"
#include "device/LUnitControl.h"
#include "device/WindowServices.h"
#include "tests/unit/device/RecordingSink.h"

#include <memory>
#include <string>
#include <vector>

// The window services without a main window: frames are recorded (RecordingSink), the model
// is a model of its own on this sink, texts come from the built-in English table, and every
// other service is recorded by name so a test can see what a window asked for.
class FakeWindowServices : public WindowServices {
public:
    FakeWindowServices() : model(std::make_unique<LUnitControl>(*this)) {
        previous_ = windowServices;
        windowServices = this;
    }
    ~FakeWindowServices() override { windowServices = previous_; }
    FakeWindowServices(const FakeWindowServices&) = delete;
    FakeWindowServices& operator=(const FakeWindowServices&) = delete;

    // CommandSink
    bool IsBulkUpdate() const override { return sink.bulk; }
    std::uint8_t GetDeviceId() const override { return sink.deviceId; }
    void SendCommand(const LCmd& frame, int queueFlag, int mode) override {
        sink.SendCommand(frame, queueFlag, mode);
    }

    QString Translate(const QString& key) const override {
        return LanguageTable::builtIn(language).translate(key);
    }
    LUnitControl* GetModel() const override { return model.get(); }
    bool IsOnline() const override { return online; }
    void SetBulkUpdate(int flag) override { sink.bulk = flag != 0; }

    int QToCode(double q) const override { return Converters::QToCode(q); }
    int GainToCode(double dB) const override { return Converters::GainToCode(dB); }
    int FreqToCode(double hz) const override { return Converters::FreqToCode(hz); }
    double CodeToFreq(int code) const override { return Converters::CodeToFreq(code); }
    double CodeToGain(int code) const override { return Converters::CodeToGain(code); }

    int GetLinkGroup(int ch) const override { return model->GetLinkGroup(ch); }
    void MarkLinkedPeqIn(std::uint8_t ch) override { note("MarkLinkedPeqIn", ch); }
    void MarkLinkedPeqOut(std::uint8_t ch) override { note("MarkLinkedPeqOut", ch); }
    void MarkLinkedComp(std::uint8_t ch) override { note("MarkLinkedComp", ch); }
    void MarkLinkedGate(std::uint8_t ch) override { note("MarkLinkedGate", ch); }
    void SetCompParam(int ch, int p, int v) override { note("SetCompParam", ch, p, v); }
    void SetGateParam(int ch, int p, int v) override { note("SetGateParam", ch, p, v); }
    void CopyChannel(int src, int dst, bool refresh) override {
        note("CopyChannel", src, dst, refresh);
    }
    void SetLinkMask(int ch, int mask) override { note("SetLinkMask", ch, mask); }
    void ReloadParameters() override { note("ReloadParameters"); }
    void RedrawDiagram() override { note("RedrawDiagram"); }

    // Each call as "Name a b c".
    template <class... Args> void note(const char* name, Args... args) {
        std::string line = name;
        ((line += " " + std::to_string(static_cast<int>(args))), ...);
        calls.push_back(line);
    }

    RecordingSink sink;
    std::unique_ptr<LUnitControl> model;
    QString language = "English";
    bool online = false;
    std::vector<std::string> calls;

private:
    WindowServices* previous_ = nullptr;
};
