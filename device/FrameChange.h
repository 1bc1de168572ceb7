#pragma once
#include "device/Bstm.h"
#include "device/ChangeNames.h"

#include <cstdint>

// The change a frame to the processor makes, given to the frame where it is made: the setting
// of the channel the user edited, or the operation the user asked for with its slot or file.
// It travels with the frame through the send queue, the reply accounting and the frames a
// link holds at its end, and the link-end report names by it, never by the frame's bytes.
struct FrameChange {
    // The edit or operation: every frame of one carries its number, and no two share one in a
    // run (newNumber). 0: the frame changes nothing the user asked for (a poll, a read, the
    // handshake).
    std::uint64_t number = 0;
    ChangeNames::Name name; // how the report names the change
    // The frame can change the processor. A follower's own frame cannot: the processor
    // applies its gain, mute, polarity or delay to the follower's own mask, which is 0; its
    // leader's frame makes the change. Reads and syncs of an operation cannot either. For an
    // operation as a whole: it changes what the processor holds (an upload only reads).
    bool changesProcessor = false;
    bool operator==(const FrameChange&) const = default;

    // A number no change of this run has had.
    static std::uint64_t newNumber();
};

// A frame with the change it makes, as the link carries it.
struct TaggedFrame {
    BSTM bytes;
    FrameChange change;
    // The link's number for this handing over (LinkProcessor::SendFrame), by which a chain asks
    // whether the link still holds it; 0 until a link took it.
    std::uint64_t ticket = 0;
    // The link's reply time-out (ms, before scaling) when the frame was handed to it: the one
    // it is written with. 0 until the link took it.
    int timeoutMs = 0;
    bool operator==(const TaggedFrame&) const = default;
};
