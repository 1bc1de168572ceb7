#pragma once
// Wire frames for tests, built as the editor and the processor build them: a request
// carries the unit id in byte 3, a reply in byte 2 with byte 3 zero; both end with the
// xor of every byte before the checksum.
#include "device/Bstm.h"
#include "device/LCmd.h"
#include "tests/TestHex.h"

#include <cstdint>
#include <string>

// A frame as the editor sends it (unit id in byte 3).
inline BSTM request(std::uint8_t unit, std::uint8_t code, BSTM payload = {}) {
    LCmd cmd(unit, code);
    cmd.GetPayload() = std::move(payload);
    return LCmd::BuildFrame(cmd, 1);
}

// A frame as the processor sends it: unit id in byte 2, byte 3 zero, checksum recomputed.
inline BSTM reply(std::uint8_t unit, std::uint8_t code, BSTM payload = {}) {
    BSTM f = request(0, code, std::move(payload));
    f[2] = unit;
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i + 1 < f.size(); ++i)
        sum ^= f[i];
    f.back() = sum;
    return f;
}

// The processor's plain acknowledgement (MCS_ACK, code 1).
inline BSTM ack(std::uint8_t unit = 1) {
    return reply(unit, 1);
}
