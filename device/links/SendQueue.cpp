#include "device/links/SendQueue.h"

#include "device/McsCodes.h"

#include <algorithm>
#include <iterator>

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

bool SendQueue::sameTarget(const TaggedFrame& queuedFrame, const TaggedFrame& newerFrame) {
    const BSTM& queued = queuedFrame.bytes;
    const BSTM& newer = newerFrame.bytes;
    const int code = byteAt(newer, Mcs::CodeOffset);
    if (code < 0 || code != byteAt(queued, Mcs::CodeOffset)) return false;
    if (!isChannelAddressed(std::uint8_t(code))) return true;
    const std::size_t channel = Mcs::PayloadOffset;
    if (byteAt(queued, channel) != byteAt(newer, channel)) return false;
    return code != Mcs::PEQ || byteAt(queued, channel + 1) == byteAt(newer, channel + 1);
}

bool SendQueue::hand(TaggedFrame frame, bool alwaysQueue) {
    if (!alwaysQueue) return handReplaceable(std::span(&frame, 1));
    if (!busy_) {
        busy_ = true;
        return true;
    }
    frames_.push_back(std::move(frame));
    pendingEdit_ = 0;
    return false;
}

bool SendQueue::handEdit(std::vector<TaggedFrame> frames) {
    return handReplaceable(frames);
}

bool SendQueue::handReplaceable(std::span<TaggedFrame> frames) {
    if (frames.empty()) return false;
    auto waiting = frames.begin();
    const bool writeFirst = !busy_;
    if (writeFirst) {
        busy_ = true;
        ++waiting;
    }
    const std::size_t n = static_cast<std::size_t>(frames.end() - waiting);
    if (n == 0) return writeFirst;
    // The last n frames belong to the edit handed over last and still wait: same targets in
    // the same order are replaced in place; the processor ends as if both had gone out.
    const auto back = frames_.end() - static_cast<std::ptrdiff_t>(std::min(n, pendingEdit_));
    if (n <= pendingEdit_ && std::equal(back, frames_.end(), waiting, frames.end(), sameTarget))
        std::move(waiting, frames.end(), back);
    else
        frames_.insert(frames_.end(), std::make_move_iterator(waiting),
                       std::make_move_iterator(frames.end()));
    pendingEdit_ = n;
    return writeFirst;
}

std::optional<TaggedFrame> SendQueue::next() {
    if (frames_.empty()) {
        busy_ = false;
        pendingEdit_ = 0;
        return std::nullopt;
    }
    TaggedFrame front = std::move(frames_.front());
    frames_.pop_front();
    // An edit whose first frames left keeps its waiting rest as the frames a like one replaces.
    pendingEdit_ = std::min(pendingEdit_, frames_.size());
    return front;
}

void SendQueue::clear() {
    frames_.clear();
    pendingEdit_ = 0;
}
