#pragma once
#include "device/CommandSink.h"
#include "device/LCmd.h"
#include "tests/RecordedEdits.h"
#include "tests/RecordedHandOver.h"
#include "tests/TestHex.h"

#include <string>
#include <vector>

// A CommandSink that records every frame handed to it, as wire bytes in hex, with the edit it
// came in.
class RecordingSink : public RecordingHandOver<CommandSink> {
public:
    struct Sent {
        std::uint8_t code;
        std::string wire; // "10 02 00 01 ..."
        int queueFlag;
        int mode;
        int edit;              // the SendEdit call it came in, counted from 1; 0: handed over alone
        EditedChannel edited;  // the edit's: whose own frame its first is
        FrameChange operation; // the operation it is a step of (SendStep); number 0: none
    };

    bool IsBulkUpdate() const override { return bulk; }
    std::uint8_t GetDeviceId() const override { return deviceId; }
    std::vector<std::vector<Sent>> edits() const { return recordedEdits(sent); }

    bool bulk = false;
    std::uint8_t deviceId = 1;
    std::vector<Sent> sent;

private:
    void record(const LCmd& frame, const HandOver& how) override {
        sent.push_back({frame.GetCommand(), hexFromBytes(LCmd::BuildFrame(frame, how.mode)),
                        how.queueFlag, how.mode, how.edit, how.edited, how.operation});
    }
};
