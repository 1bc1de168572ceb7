#pragma once
#include "device/CommandSink.h"
#include "device/LCmd.h"
#include "tests/RecordedEdits.h"
#include "tests/TestHex.h"

#include <string>
#include <vector>

// A CommandSink that records every frame handed to it, as wire bytes in hex, with the edit it
// came in.
class RecordingSink : public CommandSink {
public:
    struct Sent {
        std::uint8_t code;
        std::string wire; // "10 02 00 01 ..."
        int queueFlag;
        int mode;
        int edit; // the SendEdit call it came in, counted from 1; 0: handed over alone
    };

    bool IsBulkUpdate() const override { return bulk; }
    std::uint8_t GetDeviceId() const override { return deviceId; }
    void SendCommand(const LCmd& frame, int queueFlag, int mode) override {
        sent.push_back({frame.GetCommand(), hexFromBytes(LCmd::BuildFrame(frame, mode)), queueFlag,
                        mode, edit_});
    }
    // An edit's frames are recorded in order, as the link gets them, each with queue flag 0.
    void SendEdit(std::span<const LCmd> frames, int mode) override {
        edit_ = ++editsHanded_;
        for (const LCmd& frame : frames)
            SendCommand(frame, Send::ReplaceWaiting, mode);
        edit_ = 0;
    }
    std::vector<std::vector<Sent>> edits() const { return recordedEdits(sent); }

    bool bulk = false;
    std::uint8_t deviceId = 1;
    std::vector<Sent> sent;

private:
    int editsHanded_ = 0;
    int edit_ = 0; // the edit being recorded
};
