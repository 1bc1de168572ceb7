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

// The answer to the occurrence-th request with code afterRequest (counted from setFaults) written
// once more, delayMs after the first, and the answer to the request after it lost: the copy
// arrives while that request waits, as from a processor that sent one reply twice and lost the
// next.
struct SimStrayCopy {
    std::uint8_t afterRequest = 0;
    int occurrence = 1;
    int delayMs = 30;
};

// The answer to the occurrence-th request with code toRequest (counted from setFaults; 0: to
// every one) carries this unit id instead of the processor's own: the link takes it as that
// request's answer, and the editor, whose unit it does not name, ignores it.
struct SimForeignAnswer {
    std::uint8_t toRequest = 0;
    int occurrence = 1;
    std::uint8_t unitId = 2;
};

// The answer to the occurrence-th request with code toRequest (counted from setFaults; 0: any
// code) held delayMs longer than the others, as from a processor busy with that frame. Replies
// keep their order, so what it is asked meanwhile is answered right after it.
struct SimLateReply {
    std::uint8_t toRequest = 0;
    int occurrence = 1;
    int delayMs = 0;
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
    int duplicateDelayMs = 0; // also the delay of the duplicates duplicatePercent chooses
    std::set<std::uint8_t>
        duplicateRequestCodes; // write the reply to a request with one of these codes twice
    std::optional<SimStrayReply> stray;            // one reply nobody asked for
    std::optional<SimStrayCopy> strayCopy;         // one reply sent twice, the next one lost
    std::optional<SimForeignAnswer> foreignAnswer; // an answer naming another unit
    std::optional<SimLateReply> late;              // one answer held back
    BSTM garbage;                                  // bytes written in front of every reply
    std::optional<std::uint8_t> replyUnitId; // unit id put into replies instead of the own one
    std::optional<std::string> identifyText; // text of reply 19 instead of "ZX417 V010"
    // A connection closes once it has answered this many frames, counted from its start or
    // from setFaults, whichever came later; 0 = never. Frames after them are not read.
    int closeAfterFrames = 0;
    // With closeAfterFrames: the processor stops mid-stream. The last frame is taken (a
    // setter is applied) but not answered, and replies still held back by a delay are never
    // written (the pty and TCP connections; the HID device has no connection to close).
    bool closeUnanswered = false;

    // Seeded variation, the same for the same seed and the same requests (setFaults starts
    // the sequence again):
    std::uint32_t seed = 0; // seeds the choices below
    // Each reply is held delayMs plus a seeded 0..delayJitterMs. Replies keep their order.
    int delayJitterMs = 0;
    // Each reply is written once more with this chance (0..100), duplicateDelayMs plus a
    // seeded 0..delayJitterMs after the first, as a processor answers a frame the link re-sent.
    int duplicatePercent = 0;
    // Each reply is lost with this chance (0..100), as on a long serial cable or a busy
    // network.
    int dropPercent = 0;
};
