#include "device/links/SendQueue.h"

#include "device/McsCodes.h"

namespace {

// Codes whose payload byte 0 is the channel the frame sets.
bool isChannelAddressed(std::uint8_t code) {
    switch (code) {
    case Mcs::COMP:
    case Mcs::LOW_PASS:
    case Mcs::HIGH_PASS:
    case Mcs::PEQ:
    case Mcs::GAIN:
    case Mcs::MUTE:
    case Mcs::POLARITY:
    case Mcs::DELAY:
    case Mcs::MATRIX:
    case Mcs::MCS_LINK_MASK:
    case Mcs::MCS_EQ_BYPASS:
    case Mcs::CHANNEL_NAME:
    case Mcs::GATE:
        return true;
    default:
        return false;
    }
}

// Byte at offset i, or -1 when the frame is too short to hold it.
int byteAt(const BSTM& f, std::size_t i) {
    return i < f.size() ? f[i] : -1;
}

} // namespace

bool SendQueue::sameTarget(const BSTM& queued, const BSTM& newer) {
    const int code = byteAt(newer, Mcs::CodeOffset);
    if (code < 0 || code != byteAt(queued, Mcs::CodeOffset)) return false;
    if (!isChannelAddressed(std::uint8_t(code))) return true;
    const std::size_t channel = Mcs::PayloadOffset;
    if (byteAt(queued, channel) != byteAt(newer, channel)) return false;
    return code != Mcs::PEQ || byteAt(queued, channel + 1) == byteAt(newer, channel + 1);
}

bool SendQueue::hand(BSTM frame, bool alwaysQueue) {
    if (!busy_) {
        busy_ = true;
        return true;
    }
    if (!alwaysQueue && backIsPending_ && sameTarget(frames_.back(), frame)) {
        frames_.back() = std::move(frame);
        return false;
    }
    frames_.push_back(std::move(frame));
    backIsPending_ = !alwaysQueue;
    return false;
}

std::optional<BSTM> SendQueue::next() {
    if (frames_.empty()) {
        busy_ = false;
        backIsPending_ = false;
        return std::nullopt;
    }
    BSTM front = std::move(frames_.front());
    frames_.pop_front();
    if (frames_.empty()) backIsPending_ = false;
    return front;
}

void SendQueue::clear() {
    frames_.clear();
    backIsPending_ = false;
}
