#pragma once
#include "device/FrameChange.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <span>
#include <vector>

// The frames waiting behind the one in flight. One frame is in flight at a time: a frame
// handed over while the link is idle is written at once; later ones wait here until the
// reply to the one before has been handled.
//
// A frame handed over without always_queue is "pending": the next such frame replaces it
// in place when both carry the same command and address (channel, and band for a PEQ
// band) and nothing that changes the processor was queued behind it in between. Dragging a
// fader thus keeps one waiting frame with the newest value, while a different channel, a
// different command or an always-queued frame in between starts a new waiting frame, so no
// value is lost and no older value overtakes a newer one.
//
// An edit may be handed over as several frames at once (a follower's value, then its
// leader's, which the processor spreads over the group; a linked row's delays). A like edit
// handed next (the same commands and addresses in the same order) replaces, frame for frame,
// what of the edit before still waits, also once its first frames have left for the wire;
// its frames whose counterparts left already go to the back. A dragged group thus keeps at
// most one waiting frame per channel, each with the newest value. An edit that names the
// last frames of the one before (a leader's own value after a follower's edit) replaces
// those of them that still wait. A single frame is an edit of one frame.
//
// A request that changes nothing on the processor (the level poll) handed between two like
// edits does not keep them apart; a like one still waiting takes its place.
//
// Each frame keeps the change it makes (TaggedFrame): a frame that replaces a waiting one
// takes its place with its own change and ticket.
//
// Not thread-safe: the link processor guards it with its own lock.
class SendQueue {
public:
    // Hands a frame over. Returns true when the link was idle: the caller writes the frame
    // now and the link is busy from here on. Otherwise the frame waits.
    bool hand(TaggedFrame frame, bool alwaysQueue);
    // Hands the frames of one edit over, none always queued. Returns true when the link was
    // idle: the caller writes the first frame now and the others wait.
    bool handEdit(std::vector<TaggedFrame> frames);
    // After a reply was handled: the next frame to write, or none when the queue is empty
    // (the link is idle then).
    std::optional<TaggedFrame> next();
    // Drops every waiting frame; the in-flight state is kept.
    void clear();

    bool busy() const { return busy_; }
    std::size_t size() const { return waiting_.size(); }
    bool empty() const { return waiting_.empty(); }
    // The waiting frames, in the order they go out.
    std::vector<TaggedFrame> frames() const;
    // Whether the frame of that ticket waits.
    bool holds(std::uint64_t ticket) const;

private:
    // A waiting frame, the edit it came in (0: always queued, never replaced) and its place
    // in that edit.
    struct Waiting {
        TaggedFrame frame;
        std::uint64_t edit = 0;
        std::size_t index = 0;
        bool neutral = false; // a single request that changes nothing on the processor
    };
    // hand and handEdit for frames a like edit may replace; the frames are moved from.
    bool handReplaceable(std::span<TaggedFrame> frames);
    // A single request that changes nothing: it replaces a like one waiting, else waits, and
    // leaves the edit before it replaceable.
    void handNeutral(TaggedFrame frame);
    // The frame at place `index` of the last edit, while it waits; else none.
    Waiting* waitingOfLastEdit(std::size_t index);
    // True when a waiting frame `queued` may be replaced by `newer`: same code, and for
    // channel-addressed codes the same channel (payload byte 0), and for a PEQ band the
    // same band (payload byte 1).
    static bool sameTarget(const TaggedFrame& queued, const TaggedFrame& newer);

    std::deque<Waiting> waiting_;
    bool busy_ = false;
    std::uint64_t edits_ = 0; // edits handed over so far: the last one's number
    // The frames of the edit handed over last that a like edit may replace (their targets)
    // and its number; empty after an always-queued frame.
    std::vector<TaggedFrame> lastEdit_;
    std::uint64_t lastEditNumber_ = 0;
};
