#include "device/links/SendQueue.h"

#include "LinkTestSupport.h"
#include "device/McsCodes.h"

#include <gtest/gtest.h>

using linktest::request;

namespace {

struct Hand {
    TaggedFrame frame;
    bool alwaysQueue;
};

// A frame carrying the change numbered by its value, so that the test sees the change go
// with the copy that survived.
TaggedFrame tagged(BSTM bytes, int value) {
    TaggedFrame frame{std::move(bytes), {}};
    frame.change.number = std::uint64_t(value);
    return frame;
}

// Frames carry a value byte last, so the test can tell which copy survived.
Hand gain(int channel, int value, bool always = false) {
    return {tagged(request(1, 52, {std::uint8_t(channel), std::uint8_t(value), 0}), value), always};
}
Hand peq(int channel, int band, int value, bool always = false) {
    return {tagged(request(1, 51,
                           {std::uint8_t(channel), std::uint8_t(band), 0, 0, 0, 0, 0, 0,
                            std::uint8_t(value)}),
                   value),
            always};
}
Hand workMode(int mode, int sine) {
    return {tagged(request(1, 57, {std::uint8_t(mode), std::uint8_t(sine)}), 0), false};
}
Hand poll() {
    return {tagged(request(1, 18), 0), false};
}
// The level request, numbered so that the test sees which copy waits.
Hand levels(int n) {
    return {tagged(request(1, Mcs::MCS_GET_LEVELS), n), false};
}

// The frames as hex with the number of the change each carries, so a failing row prints them
// readably.
std::string shown(const TaggedFrame& f) {
    return linktest::hexFromBytes(f.bytes) + " #" + std::to_string(f.change.number);
}
std::vector<std::string> hex(const std::vector<TaggedFrame>& frames) {
    std::vector<std::string> out;
    for (const TaggedFrame& f : frames)
        out.push_back(shown(f));
    return out;
}
std::vector<std::string> hex(const std::vector<Hand>& hands) {
    std::vector<std::string> out;
    for (const Hand& h : hands)
        out.push_back(shown(h.frame));
    return out;
}

struct QueueCase {
    const char* name;
    std::vector<Hand> handed; // the first one goes in flight
    std::vector<Hand> queued; // what waits afterwards, in order
};

} // namespace

TEST(SendQueueTest, ReplacementRule) {
    const QueueCase cases[] = {
        {"idle link writes at once", {gain(2, 1)}, {}},
        {"three gains of one channel keep one waiting frame with the newest value",
         {poll(), gain(2, 1), gain(2, 2), gain(2, 3)},
         {gain(2, 3)}},
        {"52, 51, 52 leaves three frames",
         {poll(), gain(2, 1), peq(2, 0, 1), gain(2, 2)},
         {gain(2, 1), peq(2, 0, 1), gain(2, 2)}},
        {"a gain of another channel is not merged",
         {poll(), gain(2, 1), gain(3, 2)},
         {gain(2, 1), gain(3, 2)}},
        {"a PEQ band of another band is not merged",
         {poll(), peq(2, 0, 1), peq(2, 1, 2)},
         {peq(2, 0, 1), peq(2, 1, 2)}},
        {"the same PEQ band is merged", {poll(), peq(2, 4, 1), peq(2, 4, 2)}, {peq(2, 4, 2)}},
        {"a code without a channel merges on the code alone",
         {poll(), workMode(1, 0), workMode(2, 3)},
         {workMode(2, 3)}},
        {"always_queue appends",
         {poll(), gain(2, 1, true), gain(2, 2, true)},
         {gain(2, 1, true), gain(2, 2, true)}},
        {"an always-queued frame is never replaced",
         {poll(), gain(2, 1, true), gain(2, 2)},
         {gain(2, 1, true), gain(2, 2)}},
        {"an older value queued behind the waiting frame keeps the newer one from overtaking it",
         {poll(), gain(2, 1), gain(2, 2, true), gain(2, 3)},
         {gain(2, 1), gain(2, 2, true), gain(2, 3)}},
        {"a new run after another command starts a new waiting frame",
         {poll(), gain(2, 1), workMode(1, 0), gain(2, 2), gain(2, 3)},
         {gain(2, 1), workMode(1, 0), gain(2, 3)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SendQueue q;
        bool first = true;
        for (const auto& h : c.handed) {
            EXPECT_EQ(q.hand(h.frame, h.alwaysQueue), first)
                << "only the first frame is written at once";
            first = false;
        }
        EXPECT_EQ(hex(q.frames()), hex(c.queued));
        EXPECT_TRUE(q.busy());
    }
}

TEST(SendQueueTest, NextTakesFramesInOrderThenGoesIdle) {
    SendQueue q;
    EXPECT_TRUE(q.hand(poll().frame, false));
    q.hand(gain(2, 1).frame, false);
    q.hand(gain(3, 1).frame, true);
    EXPECT_EQ(q.next(), gain(2, 1).frame);
    // The waiting frame left the queue: a new gain of channel 2 must not replace anything.
    q.hand(gain(2, 5).frame, false);
    EXPECT_EQ(q.next(), gain(3, 1).frame);
    EXPECT_EQ(q.next(), gain(2, 5).frame);
    EXPECT_FALSE(q.next().has_value());
    EXPECT_FALSE(q.busy());
    EXPECT_TRUE(q.hand(gain(2, 6).frame, false)) << "an idle link writes at once";
}

TEST(SendQueueTest, ClearKeepsTheFrameInFlight) {
    SendQueue q;
    q.hand(poll().frame, false);
    q.hand(gain(2, 1).frame, false);
    q.clear();
    EXPECT_TRUE(q.empty());
    EXPECT_TRUE(q.busy());
    EXPECT_FALSE(q.hand(gain(2, 2).frame, false));
    EXPECT_EQ(q.size(), 1u);
}

// A follower's edit is handed over as its own frame and its leader's. While the edit handed
// last waits whole, a like edit replaces it in place: a drag keeps one frame per channel.
TEST(SendQueueTest, AnEditReplacesALikeEditThatStillWaitsWhole) {
    struct Handing {
        std::vector<Hand> frames; // several: one edit, handed with handEdit
    };
    const auto edit = [](int follower, int leader, int value) {
        return Handing{{gain(follower, value), gain(leader, value)}};
    };
    const auto one = [](Hand h) { return Handing{{h}}; };
    struct EditCase {
        const char* name;
        std::vector<Handing> handed; // the first frame handed goes in flight
        std::vector<Hand> queued;
    };
    const EditCase cases[] = {
        {"a drag on a follower keeps one frame per channel",
         {one(poll()), edit(3, 2, 1), edit(3, 2, 2), edit(3, 2, 3)},
         {gain(3, 3), gain(2, 3)}},
        {"an idle link writes the follower's frame; the leader's waits",
         {edit(3, 2, 1)},
         {gain(2, 1)}},
        {"a like edit replaces the rest of an edit partly in flight; the frame whose "
         "counterpart left goes to the back",
         {edit(3, 2, 1), edit(3, 2, 2)},
         {gain(2, 2), gain(3, 2)}},
        {"the next like edit replaces both, frame for frame",
         {edit(3, 2, 1), edit(3, 2, 2), edit(3, 2, 3)},
         {gain(2, 3), gain(3, 3)}},
        {"a level request between two like edits does not keep them apart",
         {one(poll()), edit(3, 2, 1), one(levels(1)), edit(3, 2, 2)},
         {gain(3, 2), gain(2, 2), levels(1)}},
        {"a level request replaces a waiting one across an edit",
         {one(poll()), one(levels(1)), edit(3, 2, 1), one(levels(2))},
         {levels(2), gain(3, 1), gain(2, 1)}},
        {"an edit of other channels is appended",
         {one(poll()), edit(3, 2, 1), edit(4, 2, 2)},
         {gain(3, 1), gain(2, 1), gain(4, 2), gain(2, 2)}},
        {"a single frame of the leader replaces the leader's waiting frame",
         {one(poll()), edit(3, 2, 1), one(gain(2, 2))},
         {gain(3, 1), gain(2, 2)}},
        {"an always-queued frame in between keeps both edits",
         {one(poll()), edit(3, 2, 1), one(workMode(1, 0)), one(gain(5, 1, true)), edit(3, 2, 2)},
         {gain(3, 1), gain(2, 1), workMode(1, 0), gain(5, 1, true), gain(3, 2), gain(2, 2)}},
        {"a single frame in between keeps both edits",
         {one(poll()), edit(3, 2, 1), one(gain(5, 1)), edit(3, 2, 2)},
         {gain(3, 1), gain(2, 1), gain(5, 1), gain(3, 2), gain(2, 2)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SendQueue q;
        bool first = true;
        for (const Handing& h : c.handed) {
            bool written;
            if (h.frames.size() == 1) {
                written = q.hand(h.frames[0].frame, h.frames[0].alwaysQueue);
            } else {
                std::vector<TaggedFrame> frames;
                for (const Hand& f : h.frames)
                    frames.push_back(f.frame);
                written = q.handEdit(frames);
            }
            EXPECT_EQ(written, first) << "only the first frame is written at once";
            first = false;
        }
        EXPECT_EQ(hex(q.frames()), hex(c.queued));
    }
}

// The first frame of a waiting edit leaves for the wire: its rest is what a single frame of
// the same target may still replace, and an empty queue ends it.
TEST(SendQueueTest, AnEditWhoseFirstFrameLeftKeepsItsRestReplaceable) {
    SendQueue q;
    q.hand(poll().frame, false);
    q.handEdit({gain(3, 1).frame, gain(2, 1).frame});
    EXPECT_EQ(q.next(), gain(3, 1).frame);
    q.hand(gain(2, 2).frame, false);
    EXPECT_EQ(q.size(), 1u);
    EXPECT_EQ(q.next(), gain(2, 2).frame);
    q.handEdit({gain(3, 3).frame, gain(2, 3).frame});
    EXPECT_EQ(q.size(), 2u) << "nothing waited to be replaced";
}
