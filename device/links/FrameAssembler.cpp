#include "device/links/FrameAssembler.h"

#include "device/McsCodes.h"
#include "device/links/LinkCodes.h"

namespace {
constexpr int MaxLen = LinkLimits::MaxFrameBytes - Mcs::FrameOverhead; // largest LEN taken
} // namespace

void FrameAssembler::setMode(Mode mode) {
    if (mode != mode_) buffer_.clear();
    mode_ = mode;
}

std::optional<BSTM> FrameAssembler::pushByte(std::uint8_t b) {
    if (mode_ == Mode::Raw64) {
        buffer_.push_back(b);
        if (buffer_.size() < std::size_t(LinkLimits::RawChunkBytes)) return std::nullopt;
        BSTM chunk;
        chunk.swap(buffer_);
        return chunk;
    }
    if (buffer_.empty() && b != Mcs::DLE) return std::nullopt;
    if (buffer_.size() == 1 && b != Mcs::STX) return std::nullopt;
    buffer_.push_back(b);
    if (buffer_.size() == std::size_t(Mcs::LenOffset) + 1) {
        const int len = buffer_[Mcs::LenOffset];
        if (len == 0 || len > MaxLen) {
            restartAfterBadLength();
            return std::nullopt;
        }
    }
    if (buffer_.size() > std::size_t(Mcs::LenOffset) &&
        buffer_.size() == std::size_t(buffer_[Mcs::LenOffset]) + Mcs::FrameOverhead) {
        BSTM frame;
        frame.swap(buffer_);
        return frame;
    }
    return std::nullopt;
}

std::vector<BSTM> FrameAssembler::push(std::span<const std::uint8_t> bytes) {
    std::vector<BSTM> frames;
    for (std::uint8_t b : bytes) {
        if (auto f = pushByte(b)) frames.push_back(std::move(*f));
    }
    return frames;
}

// The start that led to the bad length was false; a real start may sit in the four bytes
// after it. Those are fed again; four bytes cannot reach the length check, so this
// never recurses.
void FrameAssembler::restartAfterBadLength() {
    const BSTM rest(buffer_.begin() + 1, buffer_.end());
    buffer_.clear();
    for (std::uint8_t b : rest)
        pushByte(b);
}
