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
// band) and nothing was queued behind it in between. Dragging a fader thus keeps one
// waiting frame with the newest value, while a different channel, a different command or
// an always-queued frame in between starts a new waiting frame, so no value is lost and
// no older value overtakes a newer one.
//
// An edit may be handed over as several frames at once (a follower's value, then its
// leader's, which the processor spreads over the group). Its frames replace those at the
// back of the queue when these belong to the edit handed over just before, still wait and
// name the same commands and addresses in the same order, so dragging a follower's fader
// keeps one waiting frame per channel. A single frame is an edit of one frame: the rule
// above.
//
// Each frame keeps the change it makes (TaggedFrame): a frame that replaces a waiting one
// takes its place with its own change.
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
    std::size_t size() const { return frames_.size(); }
    bool empty() const { return frames_.empty(); }
    const std::deque<TaggedFrame>& frames() const { return frames_; }

private:
    // hand and handEdit for frames a like edit may replace; the frames are moved from.
    bool handReplaceable(std::span<TaggedFrame> frames);
    // True when a waiting frame `queued` may be replaced by `newer`: same code, and for
    // channel-addressed codes the same channel (payload byte 0), and for a PEQ band the
    // same band (payload byte 1).
    static bool sameTarget(const TaggedFrame& queued, const TaggedFrame& newer);

    std::deque<TaggedFrame> frames_;
    bool busy_ = false;
    // How many frames at the back belong to the edit handed over last and may still be
    // replaced by a like edit; 0 after an always-queued frame.
    std::size_t pendingEdit_ = 0;
};
