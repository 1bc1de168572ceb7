#pragma once
#include "device/Bstm.h"

#include <cstdint>
#include <span>
#include <vector>

// Cuts a byte stream into frames by the frame layout alone: a frame starts with 10 02, its
// byte 4 is LEN and it is LEN + 8 bytes long, ending in 10 03 and the checksum byte. Used
// for both directions (requests in the simulator, replies in test clients), so it reads
// neither the unit id nor the checksum.
//
// Junk is skipped: bytes before 10 02 are dropped, and a candidate whose LEN is 0 or whose
// trailer is not 10 03 loses its first byte and the hunt for 10 02 starts again behind it.
// The buffer never holds more than one longest frame.
class SimFrameSplitter {
public:
    static constexpr int MaxFrameSize = 255 + 8; // LEN is one byte

    // Appends the bytes and returns every frame completed by them, in order.
    std::vector<BSTM> push(std::span<const std::uint8_t> bytes);

    // Bytes dropped while hunting for a frame start, since construction.
    std::size_t skippedBytes() const { return skipped_; }
    // Bytes held of a frame not yet complete.
    std::size_t buffered() const { return buffer_.size(); }
    void reset() { buffer_.clear(); }

private:
    // Drops bytes up to the next 10 02 (a lone trailing 10 is kept).
    void hunt();

    BSTM buffer_;
    std::size_t skipped_ = 0;
};
