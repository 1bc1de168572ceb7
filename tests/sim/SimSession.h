#pragma once
#include "tests/sim/SimFrameSplitter.h"
#include "tests/sim/SimProcessor.h"

#include <span>
#include <vector>

// One connection to the simulated processor, without any I/O: received bytes in, bytes
// to write out. A transport (pty, TCP, a fake HID device) owns one session per
// connection, so each connection cuts its own byte stream into frames and counts its own
// frames for SimFaults::closeAfterFrames. Not thread-safe: used by the thread that serves
// the connection; the processor behind it is shared.
class SimSession {
public:
    explicit SimSession(SimProcessor& processor) : processor_(processor) {}

    // Takes received bytes and returns what to write in answer, in order. Once the
    // connection is to close, further frames are not handled.
    std::vector<SimOutput> receive(std::span<const std::uint8_t> bytes);

    // True once the connection should close: after the outputs returned so far are written,
    // unless dropHeld says otherwise.
    bool closeRequested() const { return closeRequested_; }
    // True once the connection closes mid-stream (SimFaults::closeUnanswered): replies held
    // back by a delay are dropped, not written.
    bool dropHeld() const { return dropHeld_; }
    int framesHandled() const { return frames_; }

private:
    SimProcessor& processor_;
    SimFrameSplitter splitter_;
    int frames_ = 0;
    int framesSinceFaults_ = 0; // frames handled since the processor's faults were last set
    int faultsVersion_ = -1;
    bool closeRequested_ = false;
    bool dropHeld_ = false;
};
