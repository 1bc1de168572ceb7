/*
 * Splits a byte stream into frames that start with DLE STX and end with DLE ETX. push appends the
 * bytes; hunt drops what lies before a possible start and counts it in skipped_. A candidate with
 * a zero length byte or no DLE ETX at its end loses only its first byte, so a real frame inside it
 * is still found. A trailing lone DLE stays, as it may begin a frame.
 */
#include "tests/sim/SimFrameSplitter.h"

#include "device/McsCodes.h"

#include <algorithm>

void SimFrameSplitter::hunt() {
    std::size_t i = 0;
    while (i < buffer_.size()) {
        if (buffer_[i] == Mcs::DLE && (i + 1 == buffer_.size() || buffer_[i + 1] == Mcs::STX))
            break;
        ++i;
    }
    skipped_ += i;
    buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(i));
}

std::vector<BSTM> SimFrameSplitter::push(std::span<const std::uint8_t> bytes) {
    std::vector<BSTM> frames;
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    for (;;) {
        hunt();
        if (buffer_.size() <= std::size_t(Mcs::LenOffset)) break;
        const int len = buffer_[Mcs::LenOffset];
        if (len == 0) {
            // No room for a code byte: not a frame start after all.
            buffer_.erase(buffer_.begin());
            ++skipped_;
            continue;
        }
        const std::size_t size = std::size_t(len) + Mcs::FrameOverhead;
        // A frame not yet complete stays buffered for the next push.
        if (buffer_.size() < size) break;
        if (buffer_[size - 3] != Mcs::DLE || buffer_[size - 2] != Mcs::ETX) {
            buffer_.erase(buffer_.begin());
            ++skipped_;
            continue;
        }
        frames.emplace_back(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(size));
        buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(size));
    }
    return frames;
}
