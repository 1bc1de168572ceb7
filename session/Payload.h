#pragma once
#include "device/Bstm.h"

#include <stdexcept>
#include <string>

// Reads a reply byte with a bounds check. A reply too short for its handler stops that
// handler (and the chain that waited on it) with an error the application shows.
inline std::uint8_t PayloadByte(const BSTM& payload, std::size_t index) {
    if (index >= payload.size())
        throw std::out_of_range("Reply too short: byte " + std::to_string(index) + " of " +
                                std::to_string(payload.size()));
    return payload[index];
}

// Throws unless the payload holds at least count bytes.
inline void RequirePayload(const BSTM& payload, std::size_t count) {
    if (count > 0) PayloadByte(payload, count - 1);
}
