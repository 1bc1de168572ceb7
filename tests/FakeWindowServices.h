#pragma once
#include "app/LanguageTable.h"
#include "device/LUnitControl.h"
#include "services/DialogServices.h"
#include "services/EditorServices.h"
#include "tests/NoServices.h"
#include "tests/TestHex.h"
#include "tests/unit/device/RecordingSink.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

// The editor and dialog services without a main window: frames are recorded (sink), the model
// is a model of its own on that sink, texts come from the built-in English table, and every
// other service is recorded by name so a test can see what a window asked for. Hand it to a
// window as its services, `*model` as its model and `sink` as its sink.
class FakeWindowServices : public EditorServices, public DialogServices {
public:
    FakeWindowServices() : model(std::make_unique<LUnitControl>(sink)) {}
    FakeWindowServices(const FakeWindowServices&) = delete;
    FakeWindowServices& operator=(const FakeWindowServices&) = delete;

    QString Translate(const QString& key) const override {
        return LanguageTable::builtIn(language).translate(key);
    }
    bool IsOnline() const override { return online; }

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

    std::uint8_t GetDeviceId() const override { return sink.deviceId; }
    void SetDeviceId(int id) override {
        if (id >= 1 && id <= 254) sink.deviceId = static_cast<std::uint8_t>(id);
    }
    std::uint32_t GetDeviceIp() const override { return deviceIp; }
    void SetDeviceIp(std::uint32_t value) override { deviceIp = value; }
    void StartDisconnect() override { note("StartDisconnect"); }
    void SetExitConfirmed(int confirmed) override { note("SetExitConfirmed", confirmed); }
    void CloseMainWindow() override { note("CloseMainWindow"); }
    void SetTrafficMonitorVisible(bool visible) override { trafficMonitorVisible = visible; }
    void StorePreset(int slot, const std::uint8_t* name14) override {
        note("StorePreset", slot);
        storedPresetNames.emplace_back(name14, name14 + 14);
    }
    void RecallPreset(int preset) override { note("RecallPreset", preset); }
    void ShowTestSignal() override { note("ShowTestSignal"); }
    const std::uint8_t* GetChannelName(int ch) const override { return model->GetChannelName(ch); }
    void SetChannelName(int ch, std::span<const std::uint8_t> name) override {
        note("SetChannelName", ch);
        std::array<std::uint8_t, 8> bytes{}; // a short name is NUL-padded
        std::copy_n(name.begin(), std::min(name.size(), bytes.size()), bytes.begin());
        model->SetChannelName(ch, bytes);
    }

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
    std::uint32_t deviceIp = 0;
    bool trafficMonitorVisible = false;
    std::vector<std::string> calls;
    std::vector<std::string> storedPresetNames; // the 14 name bytes of each StorePreset

    // The payloads of the recorded frames with this command code, in the order they were sent.
    std::vector<BSTM> sentPayloads(std::uint8_t code) const {
        std::vector<BSTM> out;
        for (const auto& s : sink.sent)
            if (s.code == code) out.push_back(payloadOf(s));
        return out;
    }
    // A recorded frame's payload: the bytes between its command code and its closing 10 03
    // (a frame sent in mode 0 is its payload alone).
    static BSTM payloadOf(const RecordingSink::Sent& s) {
        const std::vector<std::uint8_t> frame = bytesFromHex(s.wire);
        if (s.mode == 0) return frame;
        if (frame.size() < 9) return {};
        return BSTM(frame.begin() + 6, frame.end() - 3);
    }
};
