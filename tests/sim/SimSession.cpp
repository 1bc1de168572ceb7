/*
 * Cuts received bytes into frames, passes each one to the shared processor and collects the
 * replies in order. It counts frames since the processor's faults last changed, to decide when the
 * connection closes.
 */
#include "tests/sim/SimSession.h"

std::vector<SimOutput> SimSession::receive(std::span<const std::uint8_t> bytes) {
    std::vector<SimOutput> out;
    for (const BSTM& frame : splitter_.push(bytes)) {
        if (closeRequested_) break;
        std::vector<SimOutput> replies = processor_.handleFrame(frame);
        ++frames_;
        const int version = processor_.faultsVersion();
        // A new fault version restarts the count, so closeAfterFrames counts from when the faults
        // were set.
        if (version != faultsVersion_) {
            faultsVersion_ = version;
            framesSinceFaults_ = 0;
        }
        ++framesSinceFaults_;
        const SimFaults faults = processor_.faults();
        const bool last =
            faults.closeAfterFrames > 0 && framesSinceFaults_ >= faults.closeAfterFrames;
        if (last) {
            closeRequested_ = true;
            dropHeld_ = faults.closeUnanswered;
            // The last frame's replies are dropped here, but kept when closeUnanswered is off.
            if (dropHeld_) break; // taken, never answered
        }
        out.insert(out.end(), std::make_move_iterator(replies.begin()),
                   std::make_move_iterator(replies.end()));
    }
    return out;
}
