#pragma once
#include "device/Bstm.h"
#include "device/FrameChange.h"

#include <utility>

// A frame a link ended with, without a reply it can vouch for: never answered, or answered
// while the link could not tell its reply from another's (in doubt). written: handed to the
// transport (the processor may have acted on it); otherwise it never left the editor. change:
// what it changes, as it was given where the frame was made. A frame the link gave up is
// reported as it was handed over.
struct UnansweredFrame {
    UnansweredFrame(BSTM frame, bool wasWritten, FrameChange made = {})
        : bytes(std::move(frame)), written(wasWritten), change(std::move(made)) {}
    BSTM bytes;
    bool written = false;
    FrameChange change;
    bool operator==(const UnansweredFrame&) const = default;
};
