#include "device/links/ReplyAccounting.h"

#include "device/McsCodes.h"

#include <algorithm>

namespace {
// Changes kept for the lost-change report, at most.
constexpr std::size_t MaxCountedChanges = 4096;

int byteAt(const BSTM& frame, int offset) {
    return std::size_t(offset) < frame.size() ? frame[std::size_t(offset)] : -1;
}

// The code of the reply the request is answered with; 0 for none.
int expectedReply(const BSTM& request) {
    const int code = byteAt(request, Mcs::CodeOffset);
    return code < 0 ? 0 : Mcs::ExpectedReply(std::uint8_t(code));
}

// The index or block a reply to this request names (payload byte 0), or -1 when it names none.
int namedIndex(const BSTM& request) {
    const int code = byteAt(request, Mcs::CodeOffset);
    if (code < 0 || !Mcs::ReplyNamesIndex(std::uint8_t(code))) return -1;
    return byteAt(request, Mcs::PayloadOffset);
}

// False when the reply names a request other than this one: a copy of an earlier answer, or
// one to a request the processor saw twice, is not this request's answer.
bool namesRequest(const BSTM& request, const BSTM& reply) {
    const int code = byteAt(request, Mcs::CodeOffset);
    if (code < 0 || !Mcs::ReplyNamesIndex(std::uint8_t(code))) return true;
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

void ReplyAccounting::writeEnded(bool inFlight, bool took, std::int64_t nowMs, int timeoutMs,
                                 const BSTM& frame) {
    writing_ = false;
    if (!took) return;
    if (inFlight) {
        ++writes_;
        return;
    }
    owe(frame, 1, nowMs + timeoutMs, true);
}

ReplyAccounting::Take ReplyAccounting::reply(const TaggedFrame* inFlight, const BSTM& reply,
                                             std::int64_t nowMs) {
    if (holding(nowMs)) {
        --owed_;
        return Take::Absorbed;
    }
    const auto strayOrOwed = [&] {
        if (owing(nowMs) && isOwed(reply)) {
            --owed_;
            return Take::Absorbed;
        }
        slipped_ = true;
        return Take::Stray;
    };
    // Only a frame the transport took can be answered.
    if (!inFlight || writes_ == 0 || inFlight->bytes.size() <= std::size_t(Mcs::CodeOffset))
        return strayOrOwed();
    const std::uint8_t request = inFlight->bytes[Mcs::CodeOffset];
    const std::uint8_t expected = Mcs::ExpectedReply(request);
    if (expected != 0 &&
        (expected != byteAt(reply, Mcs::CodeOffset) || !namesRequest(inFlight->bytes, reply)))
        return strayOrOwed();
    if (expected != 0 && expected != Mcs::MCS_ACK) {
        // The reply names its request: the processor got this frame and, in order, every
        // frame before it, and answered them; an owed reply that is not this one came before
        // it or will not come.
        matched();
        if (!isOwed(reply)) owed_ = 0;
    } else if (Mcs::ChangesProcessor(request) && counted_.size() < MaxCountedChanges) {
        counted_.push_back({*inFlight, nowMs});
    }
    return Take::Answer;
}

bool ReplyAccounting::answered(std::int64_t nowMs, int timeoutMs, const BSTM& frame) {
    const int extra = writes_ - 1;
    writes_ = 0;
    if (extra <= 0) return false;
    owe(frame, extra, nowMs + timeoutMs, false);
    return expectedReply(frame) == Mcs::MCS_ACK;
}

void ReplyAccounting::timedOut(bool inFlight, std::int64_t nowMs) {
    // Nothing in flight and nothing owed for a whole reply time-out: every reply the
    // processor was going to send has come.
    if (!inFlight && !owing(nowMs)) matched();
}

void ReplyAccounting::owe(const BSTM& frame, int count, std::int64_t untilMs, bool idleResend) {
    const int code = expectedReply(frame);
    if (code == 0) return; // a frame the processor does not answer
    const int index = namedIndex(frame);
    if (code != owedCode_ || index != owedIndex_) owed_ = 0; // the older ones are forgotten
    owed_ += count;
    owedUntilMs_ = untilMs;
    owedCode_ = code;
    owedIndex_ = index;
    owedHolds_ = idleResend && code == Mcs::MCS_ACK;
}

bool ReplyAccounting::owing(std::int64_t nowMs) {
    if (owed_ > 0 && nowMs >= owedUntilMs_) owed_ = 0;
    return owed_ > 0;
}

bool ReplyAccounting::holding(std::int64_t nowMs) {
    return owing(nowMs) && owedHolds_;
}

bool ReplyAccounting::isOwed(const BSTM& reply) const {
    if (owed_ <= 0 || byteAt(reply, Mcs::CodeOffset) != owedCode_) return false;
    return owedIndex_ < 0 || byteAt(reply, Mcs::PayloadOffset) == owedIndex_;
}

ReplyAccounting::Wait ReplyAccounting::nextWait(bool frameToWrite, std::int64_t nowMs,
                                                int timeoutMs) {
    // The processor owes the acknowledgement of an idle re-send: the next frame waits until it
    // came or its time ran out, and that wait says nothing of a frame in flight.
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
