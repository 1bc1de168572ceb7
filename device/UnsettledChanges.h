#pragma once
#include "device/FrameChange.h"
#include "device/UnansweredFrame.h"

#include <vector>

// What a link ended with that leaves the processor and the screen possibly apart, its
// unsettled changes: the frames the link held without a reply it can vouch for (unanswered),
// and the operations the user asked for whose chain had not finished (unfinished). The
// link-end report names both, each once, by the change it carries.

// What is known of a change when its link ended; the report gives each its own line.
enum class Outcome {
    NotSent,        // none of it left the editor
    NotConfirmed,   // some of it left without the processor confirming it: it may have been applied
    NotReadBack,    // the processor confirmed it, and the read that shows it on the screen was cut:
                    // the screen may still show the settings from before it
    PresetsEmptied, // a unit download past its acknowledged start: the processor's stored
                    // presets were emptied, and the one being written may be half written
    NoFileWritten,  // a unit upload cut part-way: it only read, and no file was written
};

// An operation of several frames (a preset store, a unit download, a recall and its read ...)
// that had not finished. change: the change its frames carry (its number and name), so that
// the report names the operation and its frames once. outcome: what the exchange knows of it;
// NotSent becomes NotConfirmed when a frame of it that changes the processor left the editor.
struct UnfinishedOperation {
    FrameChange change;
    Outcome outcome = Outcome::NotSent;
    bool operator==(const UnfinishedOperation&) const = default;
};

struct UnsettledChanges {
    std::vector<UnansweredFrame> frames;
    std::vector<UnfinishedOperation> operations;
    bool empty() const { return frames.empty() && operations.empty(); }
};
