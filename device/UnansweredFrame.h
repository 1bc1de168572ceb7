#pragma once
#include "device/Bstm.h"

// A frame a link holds without its reply. written: handed to the transport (the processor
// may have acted on it); otherwise it never left the editor. A frame the link gave up is
// reported as it was handed over, byte for byte.
struct UnansweredFrame {
    BSTM bytes;
    bool written = false;
    bool operator==(const UnansweredFrame&) const = default;
};
