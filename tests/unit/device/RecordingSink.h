#pragma once
#include "device/CommandSink.h"
#include "device/LCmd.h"
#include "tests/TestHex.h"

#include <string>
#include <vector>

// A CommandSink that records every frame handed to it, as wire bytes in hex.
class RecordingSink : public CommandSink {
public:
    struct Sent {
        std::uint8_t code;
        std::string wire; // "10 02 00 01 ..."
        int queueFlag;
        int mode;
    };

    bool IsBulkUpdate() const override { return bulk; }
    std::uint8_t GetDeviceId() const override { return deviceId; }
    void SendCommand(const LCmd& frame, int queueFlag, int mode) override {
        sent.push_back(
            {frame.GetCommand(), hexFromBytes(LCmd::BuildFrame(frame, mode)), queueFlag, mode});
    }
    // An edit's frames are recorded in order, as the link gets them, each with queue flag 0.
    void SendEdit(std::span<const LCmd> frames, int mode) override {
        for (const LCmd& frame : frames)
            SendCommand(frame, Send::ReplaceWaiting, mode);
    }

    bool bulk = false;
    std::uint8_t deviceId = 1;
    std::vector<Sent> sent;
};
