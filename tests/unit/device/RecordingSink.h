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
        int edit;              // the SendEdit call it came in, counted from 1; 0: handed over alone
        EditedChannel edited;  // the edit's: whose own frame its first is
        FrameChange operation; // the operation it is a step of (SendStep); number 0: none
    };

    bool IsBulkUpdate() const override { return bulk; }
    std::uint8_t GetDeviceId() const override { return deviceId; }
    void SendCommand(const LCmd& frame, int queueFlag, int mode) override {
        record(frame, queueFlag, mode, {});
    }
    void SendStep(const LCmd& frame, const FrameChange& operation) override {
        record(frame, Send::AlwaysQueue, Send::WireFrame, operation);
    }
    // An edit's frames are recorded in order, as the link gets them, each with queue flag 0.
    void SendEdit(std::span<const LCmd> frames, int mode, EditedChannel edited) override {
        edit_ = ++editsHanded_;
        edited_ = edited;
        for (const LCmd& frame : frames)
            record(frame, Send::ReplaceWaiting, mode, {});
        edit_ = 0;
        edited_ = EditedChannel::Own;
    }
    std::vector<std::vector<Sent>> edits() const { return recordedEdits(sent); }

    bool bulk = false;
    std::uint8_t deviceId = 1;
    std::vector<Sent> sent;

private:
    void record(const LCmd& frame, int queueFlag, int mode, const FrameChange& operation) {
        sent.push_back({frame.GetCommand(), hexFromBytes(LCmd::BuildFrame(frame, mode)), queueFlag,
                        mode, edit_, edited_, operation});
    }
    int editsHanded_ = 0;
    int edit_ = 0; // the edit being recorded
    EditedChannel edited_ = EditedChannel::Own;
};
