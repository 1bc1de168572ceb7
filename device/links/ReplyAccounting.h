#pragma once
#include "device/FrameChange.h"

#include <cstdint>
#include <vector>

// How the link pairs the processor's replies with the frames it wrote, and which changes it
// can no longer vouch for. A plain MCS_ACK carries nothing, so replies pair with frames by
// count; this class keeps that count honest:
// - a frame written more than once (re-sent after a time-out) may be answered once per write:
//   the first reply answers it, the others are owed and are taken as its own when they come;
// - the processor answers in order, so a reply that names its own request (its code, and the
//   index or block it repeats) shows that every reply owed before it has come or never will:
//   - owed replies that name their request hold nothing back: one that comes later is told
//     from the next request's answer by its name;
//   - owed acknowledgements cannot be told from the next frame's, so before the next frame
//     the link asks a question whose answer names itself (askFirst): acknowledgements that
//     come before that answer are the owed ones;
// - a time-out re-send with nothing in flight owes its reply too: an acknowledgement holds the
//   next frame back until it came or the frame's own reply time-out passed since the re-send;
// - a reply with no written frame in flight, or whose code cannot answer the frame in
//   flight, or that names another request (another preset name's index, another block), is
//   stray unless it is an owed one: it answers nothing and shows that the count slipped, so
//   every change counted as answered since replies last matched is in doubt;
// - replies match again at a reply that names its own request (a level reply to its
//   request, a block to its read), or after a whole reply time-out with nothing in flight
//   and nothing owed: what was counted before is no longer in doubt;
// - a wait that only held a frame back for owed replies is no reply time-out: the frame is
//   written when it ends, and nothing is re-sent or given up for it.
// Owed replies are forgotten once the reply time-out of the frame that owes them has passed.
//
// Events and the time go in (milliseconds on any monotonic clock), decisions come out. Not
// thread-safe: the link guards it with its own lock.
class ReplyAccounting {
public:
    enum class Take {
        Answer,   // the reply answers the frame in flight
        Absorbed, // a reply owed by a re-sent frame: it reaches nobody
        Stray,    // it answers nothing; the owner still sees it
    };

    // A new frame is in flight: none of its writes happened yet.
    void frameTaken();
    // A write of the frame in flight, or (inFlight false) a time-out re-send of the last
    // frame with nothing in flight, is under way.
    void writeStarted();
    // That write ended; took: the transport took the bytes. frame: the bytes written;
    // timeoutMs: the reply time-out that frame was written with.
    void writeEnded(bool inFlight, bool took, std::int64_t nowMs, int timeoutMs, const BSTM& frame);
    // A reply came (the whole frame). inFlight: the frame in flight once at least one write of
    // it was taken, else nullptr (nothing in flight, or the next frame not yet written).
    Take reply(const TaggedFrame* inFlight, const BSTM& reply, std::int64_t nowMs);
    // The owner has handled the answer to `frame`, written with reply time-out timeoutMs: each
    // write after the first may still bring a reply, owed for that time-out from now. True
    // when those replies are acknowledgements: the link asks a question that names itself
    // before it writes anything else.
    bool answered(std::int64_t nowMs, int timeoutMs, const BSTM& frame);
    // A whole reply time-out ran out. inFlight: a frame was in flight.
    void timedOut(bool inFlight, std::int64_t nowMs);

    // Acknowledgements owed by an idle re-send are still due: the next frame waits meanwhile.
    bool holding(std::int64_t nowMs);
    // The link's next wait for its transport: how long (0: none, a frame is to be written
    // now), and whether its running out is a reply time-out, on which the re-send rule runs.
    struct Wait {
        int ms = 0;
        bool replyTimeout = false;
    };
    // frameToWrite: a frame waits to be written; timeoutMs: the reply time-out at hand.
    Wait nextWait(bool frameToWrite, std::int64_t nowMs, int timeoutMs);
    // The frame in flight may have reached the processor: a write of it was taken or is
    // under way.
    bool inFlightWritten() const { return writes_ > 0 || writing_; }
    // The changes counted as answered that the link cannot vouch for, in order: all counted
    // since replies last matched once the count slipped; after a fault (the processor closed,
    // went away or stopped) also those answered within one reply time-out before now, since a
    // processor that answered one frame twice and then stopped leaves no other trace. Each
    // with the change it makes.
    std::vector<TaggedFrame> unconfirmed(bool afterFault, std::int64_t nowMs, int timeoutMs) const;

private:
    // How long a held frame waits before the owed replies are forgotten, at most timeoutMs.
    int heldWaitMs(std::int64_t nowMs, int timeoutMs) const;
    // count more replies to `frame` are due until untilMs.
    void owe(const BSTM& frame, int count, std::int64_t untilMs, bool idleResend);
    // Replies are still owed (not yet forgotten).
    bool owing(std::int64_t nowMs);
    // The reply is one the owed replies may be: their code, and their index where they name one.
    bool isOwed(const BSTM& reply) const;

    struct Counted {
        TaggedFrame frame;
        std::int64_t atMs;
    };
    void matched();

    int writes_ = 0;       // writes of the frame in flight that the transport took
    bool writing_ = false; // a write is under way
    int owed_ = 0;         // replies still due to frames written more than once
    std::int64_t owedUntilMs_ = 0;
    int owedCode_ = -1;      // the code of the owed replies
    int owedIndex_ = -1;     // the index they name (payload byte 0); -1: none
    bool owedHolds_ = false; // they are acknowledgements of an idle re-send: the next frame waits
    std::vector<Counted> counted_; // changes answered since replies last matched
    bool slipped_ = false;         // a reply came that cannot be the answer it was counted as
};
