#pragma once
#include "device/Bstm.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Cuts a received byte stream into frames: 10 02 u u LEN code ... 10 03 xor, LEN + 8 bytes.
// There is no byte stuffing, so the length byte alone says where a frame ends. The
// checksum and end marker are not checked here; LCmd's parse does that.
//
// A length byte of 0 cannot hold the code byte, and a length above what the processor
// ever sends would swallow the frames behind it; either makes the assembler drop what it
// holds and hunt for 10 02 again from the byte after the dropped start, so it never
// stalls and never grows past MaxFrameBytes.
class FrameAssembler {
public:
    enum class Mode {
        Serial, // complete when the size reaches LEN + 8
        Packet, // as Serial (USB and Ethernet once the editor has sent a frame)
        Raw64,  // USB and Ethernet before the first send: every byte kept, 64-byte chunks
    };

    explicit FrameAssembler(Mode mode = Mode::Serial) : mode_(mode) {}

    // Changing the mode drops a partly assembled frame.
    void setMode(Mode mode);
    Mode mode() const { return mode_; }

    // Takes one received byte; returns a frame when this byte completed one.
    std::optional<BSTM> pushByte(std::uint8_t b);
    // Takes a chunk of any size; returns the frames it completed, in order. The link takes
    // byte by byte; the tests' serial peer and a fuzz target take chunks.
    std::vector<BSTM> push(std::span<const std::uint8_t> bytes);

    // Bytes held toward the next frame; kept for the tests and fuzz targets that bound it.
    std::size_t buffered() const { return buffer_.size(); }

private:
    void restartAfterBadLength();

    Mode mode_;
    BSTM buffer_;
};
