#pragma once
#include "device/Bstm.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

// A reply nobody asked for, written right after the answer to the occurrence-th request with
// code afterRequest (counted from setFaults), so it arrives while the next request waits.
struct SimStrayReply {
    std::uint8_t afterRequest = 0;
    int occurrence = 1;
    std::uint8_t code = 0;
    BSTM payload;
};

// Faults the simulated processor can be told to show, set at run time through
// SimProcessor::setFaults. A default-constructed value is a healthy processor.
struct SimFaults {
    bool dropAll = false; // answer nothing at all
    int dropNth = 0;      // drop the Nth reply counted from setFaults (1-based); 0 = none
    int dropFrom = 0;     // drop the Nth reply counted from setFaults and every later one; 0 = none
    std::set<std::uint8_t> dropReplyCodes; // drop every reply with one of these codes
    std::set<std::uint8_t>
        dropRequestCodes;   // drop every reply to a request with one of these codes
    int delayMs = 0;        // hold each reply this long before it is written
    bool duplicate = false; // write each reply twice
    // Write each reply with one of these codes once more, duplicateDelayMs after the first:
    // the answer to a request the link re-sent after a time-out.
    std::set<std::uint8_t> duplicateReplyCodes;
    int duplicateDelayMs = 0;
    std::set<std::uint8_t>
        duplicateRequestCodes; // write the reply to a request with one of these codes twice
    std::optional<SimStrayReply> stray;      // one reply nobody asked for
    BSTM garbage;                            // bytes written in front of every reply
    std::optional<std::uint8_t> replyUnitId; // unit id put into replies instead of the own one
    std::optional<std::string> identifyText; // text of reply 19 instead of "ZX417 V010"
    int closeAfterFrames =
        0; // a connection closes once it has answered this many frames; 0 = never
};
