#pragma once
#include "device/Bstm.h"
#include "device/ChangeNames.h"
#include "device/UnansweredFrame.h"

#include <cstdint>
#include <vector>

// What a link ended with that the processor may not hold: the frames the link still held
// without their reply, and the operations the user asked for whose later steps still waited
// in their chain, never handed to the link. The link-broken report names both.

// An operation of several frames (a preset store, a unit download ...) that had not finished.
// mayHaveApplied: some of its changes reached the processor, or may have; otherwise none of
// what it still had to do left the editor. change: the number its frames carry
// (FrameChange::number), so that the report names the operation and its frames once.
struct UnfinishedOperation {
    ChangeNames::Name name;
    bool mayHaveApplied = false;
    std::uint64_t change = 0;
    bool operator==(const UnfinishedOperation&) const = default;
};

struct LostChanges {
    std::vector<UnansweredFrame> frames;
    std::vector<UnfinishedOperation> operations;
    bool empty() const { return frames.empty() && operations.empty(); }
};
