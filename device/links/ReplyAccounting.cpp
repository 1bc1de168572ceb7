#include "device/links/ReplyAccounting.h"

#include "device/McsCodes.h"

#include <algorithm>

namespace {
// Changes kept for the lost-change report, at most.
constexpr std::size_t MaxCountedChanges = 4096;

int byteAt(const BSTM& frame, int offset) {
    return std::size_t(offset) < frame.size() ? frame[std::size_t(offset)] : -1;
}

// False when the reply names a request other than this one: a copy of an earlier answer, or
// one to a request the processor saw twice, is not this request's answer.
bool namesRequest(const BSTM& request, const BSTM& reply) {
    if (!Mcs::ReplyNamesIndex(std::uint8_t(byteAt(request, Mcs::CodeOffset)))) return true;
    const int index = byteAt(reply, Mcs::PayloadOffset);
    return index >= 0 && index == byteAt(request, Mcs::PayloadOffset);
}
} // namespace

void ReplyAccounting::frameTaken() {
    writes_ = 0;
    writing_ = false;
}

void ReplyAccounting::writeStarted() {
    writing_ = true;
}

void ReplyAccounting::writeEnded(bool inFlight, bool took, std::int64_t nowMs, int timeoutMs) {
    writing_ = false;
    if (!took) return;
    if (inFlight) {
        ++writes_;
        return;
    }
    ++owed_;
    owedUntilMs_ = nowMs + timeoutMs;
}

ReplyAccounting::Take ReplyAccounting::reply(const TaggedFrame* inFlight, const BSTM& reply,
                                             std::int64_t nowMs) {
    if (holding(nowMs)) {
        --owed_;
        return Take::Absorbed;
    }
    // Only a frame the transport took can be answered.
    if (!inFlight || writes_ == 0 || inFlight->bytes.size() <= std::size_t(Mcs::CodeOffset)) {
        slipped_ = true;
        return Take::Stray;
    }
    const std::uint8_t request = inFlight->bytes[Mcs::CodeOffset];
    const std::uint8_t expected = Mcs::ExpectedReply(request);
    if (expected != 0 &&
        (expected != byteAt(reply, Mcs::CodeOffset) || !namesRequest(inFlight->bytes, reply))) {
        slipped_ = true;
        return Take::Stray;
    }
    if (expected != 0 && expected != Mcs::MCS_ACK) {
        // The reply names its request: the processor got this frame and, in order, every
        // frame before it.
        matched();
    } else if (Mcs::ChangesProcessor(request) && counted_.size() < MaxCountedChanges) {
        counted_.push_back({*inFlight, nowMs});
    }
    return Take::Answer;
}

void ReplyAccounting::answered(std::int64_t nowMs, int timeoutMs) {
    if (writes_ > 1) {
        owed_ += writes_ - 1;
        owedUntilMs_ = nowMs + timeoutMs;
    }
    writes_ = 0;
}

void ReplyAccounting::timedOut(bool inFlight, std::int64_t nowMs) {
    // Nothing in flight and nothing owed for a whole reply time-out: every reply the
    // processor was going to send has come.
    if (!inFlight && !holding(nowMs)) matched();
}

bool ReplyAccounting::holding(std::int64_t nowMs) {
    if (owed_ > 0 && nowMs >= owedUntilMs_) owed_ = 0;
    return owed_ > 0;
}

ReplyAccounting::Wait ReplyAccounting::nextWait(bool frameToWrite, std::int64_t nowMs,
                                                int timeoutMs) {
    // The processor owes replies to a frame written more than once: the next frame waits
    // until they came or their time ran out, and that wait says nothing of a frame in flight.
    if (holding(nowMs)) return {heldWaitMs(nowMs, timeoutMs), false};
    if (frameToWrite) return {0, false};
    return {timeoutMs, timeoutMs > 0};
}

int ReplyAccounting::heldWaitMs(std::int64_t nowMs, int timeoutMs) const {
    const std::int64_t left = owedUntilMs_ - nowMs;
    return int(std::clamp<std::int64_t>(left + 1, 1, std::max(1, timeoutMs)));
}

std::vector<TaggedFrame> ReplyAccounting::unconfirmed(bool afterFault, std::int64_t nowMs,
                                                      int timeoutMs) const {
    std::vector<TaggedFrame> frames;
    for (const Counted& c : counted_)
        if (slipped_ || (afterFault && nowMs - c.atMs <= timeoutMs)) frames.push_back(c.frame);
    return frames;
}

void ReplyAccounting::matched() {
    counted_.clear();
    slipped_ = false;
}
