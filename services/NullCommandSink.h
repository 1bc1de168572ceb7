#pragma once
#include "device/CommandSink.h"

// A sink that drops every frame: what a window sends through when it was built without the
// program's exchange (a window shown on its own).
class NullCommandSink : public CommandSink {
public:
    bool IsBulkUpdate() const override { return false; }
    std::uint8_t GetDeviceId() const override { return 1; }
    void SendCommand(const LCmd&, int, int) override {}

    static NullCommandSink& instance() {
        static NullCommandSink sink;
        return sink;
    }
};
