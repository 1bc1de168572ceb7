/*
 * Queues the frames that wait behind the one in flight and folds a newer frame into a waiting one
 * with the same target. Frames not always queued go through handReplaceable. There a lone frame
 * that changes nothing goes to handNeutral, while an edit is numbered and matched against
 * lastEdit_ so that its waiting frames are overwritten in place. next pops frames in order. When
 * the queue runs dry it clears busy_ and lastEdit_, so hand, handEdit, next and clear must keep
 * these fields in step.
 */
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
    // A newer frame too short to hold a code never matches. For codes outside the channel list,
    // the code alone is the target.
    const int code = byteAt(newer, Mcs::CodeOffset);
    if (code < 0 || code != byteAt(queued, Mcs::CodeOffset)) return false;
    if (!isChannelAddressed(std::uint8_t(code))) return true;
    const std::size_t channel = Mcs::PayloadOffset;
    if (byteAt(queued, channel) != byteAt(newer, channel)) return false;
    // For a PEQ the band at payload byte 1 must also match, so band 2 of channel 3 never replaces
    // band 1 of channel 3.
    return code != Mcs::PEQ || byteAt(queued, channel + 1) == byteAt(newer, channel + 1);
}

bool SendQueue::hand(TaggedFrame frame, bool alwaysQueue) {
    if (!alwaysQueue) return handReplaceable(std::span(&frame, 1));
    // Nothing handed before an always-queued frame is replaced by what comes after it.
    lastEdit_.clear();
    if (!busy_) {
        busy_ = true;
        return true;
    }
    waiting_.push_back({std::move(frame), 0, 0, false});
    return false;
}

bool SendQueue::handEdit(std::vector<TaggedFrame> frames) {
    return handReplaceable(frames);
}

bool SendQueue::handReplaceable(std::span<TaggedFrame> frames) {
    if (frames.empty()) return false;
    const bool writeFirst = !busy_;
    busy_ = true;
    const int code = byteAt(frames.front().bytes, Mcs::CodeOffset);
    // A lone frame that does not change the processor takes no edit number and leaves lastEdit_ as
    // it was. On an idle link it is simply written.
    if (frames.size() == 1 && code >= 0 && !Mcs::ChangesProcessor(std::uint8_t(code))) {
        if (!writeFirst) handNeutral(std::move(frames.front()));
        return writeFirst;
    }
    const std::uint64_t number = ++edits_;
    // A like edit, or one naming the last frames of the edit before: frame i of this edit
    // stands for frame offset + i of that one.
    const std::size_t n = frames.size();
    // Only on a busy link: on an idle one the first frame goes out now, and no frame of an older
    // edit waits to be replaced.
    const bool follows = !writeFirst && n <= lastEdit_.size() &&
                         std::equal(lastEdit_.end() - std::ptrdiff_t(n), lastEdit_.end(),
                                    frames.begin(), frames.end(), sameTarget);
    // Example: lastEdit_ holds A, B, C and this edit brings B', C'. offset is 1, so B' overwrites
    // place 1 and C' place 2 while they still wait, and either goes to the back if its counterpart
    // has left.
    const std::size_t offset = follows ? lastEdit_.size() - n : 0;
    std::vector<TaggedFrame> targets(frames.begin(), frames.end());
    // On an idle link frame 0 is returned for writing rather than queued, yet it still joins
    // lastEdit_ as a target.
    for (std::size_t i = writeFirst ? 1 : 0; i < n; ++i) {
        Waiting* older = follows ? waitingOfLastEdit(offset + i) : nullptr;
        if (older) {
            *older = {std::move(frames[i]), number, i, false};
        } else {
            waiting_.push_back({std::move(frames[i]), number, i, false});
        }
    }
    lastEdit_ = std::move(targets);
    lastEditNumber_ = number;
    return writeFirst;
}

void SendQueue::handNeutral(TaggedFrame frame) {
    for (Waiting& w : waiting_)
        if (w.neutral && sameTarget(w.frame, frame)) {
            w.frame = std::move(frame);
            return;
        }
    waiting_.push_back({std::move(frame), 0, 0, true});
}

SendQueue::Waiting* SendQueue::waitingOfLastEdit(std::size_t index) {
    for (Waiting& w : waiting_)
        if (w.edit == lastEditNumber_ && w.index == index) return &w;
    return nullptr;
}

std::optional<TaggedFrame> SendQueue::next() {
    if (waiting_.empty()) {
        busy_ = false;
        // Forgetting the last edit here means the first edit on an idle link never replaces
        // anything.
        lastEdit_.clear();
        return std::nullopt;
    }
    TaggedFrame front = std::move(waiting_.front().frame);
    waiting_.pop_front();
    return front;
}

void SendQueue::clear() {
    waiting_.clear();
    // busy_ is kept, so frames handed after a clear still wait until next is called.
    lastEdit_.clear();
}

std::vector<TaggedFrame> SendQueue::frames() const {
    std::vector<TaggedFrame> out;
    out.reserve(waiting_.size());
    for (const Waiting& w : waiting_)
        out.push_back(w.frame);
    return out;
}

bool SendQueue::holds(std::uint64_t ticket) const {
    return std::any_of(waiting_.begin(), waiting_.end(),
                       [&](const Waiting& w) { return w.frame.ticket == ticket; });
}
