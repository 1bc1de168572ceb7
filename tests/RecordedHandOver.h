#pragma once
// The three ways a frame is handed to a CommandSink (SendCommand, SendStep, SendEdit), brought
// to one call, record(), with how it was handed; what a recording sink keeps of it is its own.
#include "device/CommandSink.h"
#include "device/FrameChange.h"
#include "device/LCmd.h"

#include <span>

struct HandOver {
    int queueFlag;
    int mode;
    int edit;              // the SendEdit call it came in, counted from 1; 0: handed over alone
    EditedChannel edited;  // the edit's: whose own frame its first is
    FrameChange operation; // the operation it is a step of (SendStep); number 0: none
};

template <class Base> class RecordingHandOver : public Base {
public:
    using Base::Base;
    void SendCommand(const LCmd& frame, int queueFlag, int mode) override {
        record(frame, {queueFlag, mode, 0, EditedChannel::Own, {}});
    }
    void SendStep(const LCmd& frame, const FrameChange& operation) override {
        record(frame, {Send::AlwaysQueue, Send::WireFrame, 0, EditedChannel::Own, operation});
    }
    // The frames of one edit are recorded in order, as the link queues them, as that edit.
    void SendEdit(std::span<const LCmd> frames, int mode, EditedChannel edited) override {
        const int edit = ++editsHanded_;
        for (const LCmd& frame : frames)
            record(frame, {Send::ReplaceWaiting, mode, edit, edited, {}});
    }

protected:
    virtual void record(const LCmd& frame, const HandOver& how) = 0;

private:
    int editsHanded_ = 0;
};
