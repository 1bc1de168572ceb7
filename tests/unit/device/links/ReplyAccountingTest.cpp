/*
 * Drives ReplyAccounting through scripted rows of events and checks what it reports at each point:
 * how a reply is taken (answer, stray or absorbed), whether the next frame is held back, the
 * link's next wait, and which changes stay in doubt after a clean close or a fault. Each row is
 * replayed by run against a fresh accounting object with a simulated millisecond clock. run keeps
 * the frame in flight and the last frame written itself, so every call gets the arguments a link
 * would pass. Two further tests check when the frame in flight counts as written, and which reply
 * code and named index answer which request.
 */
#include "device/links/ReplyAccounting.h"

#include "device/McsCodes.h"

#include "LinkTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using linktest::request;
using Take = ReplyAccounting::Take;

namespace {

// The reply time-out passed to every call; rows pass exactly this much time, or one more
// millisecond, to land on either side of it.
constexpr int TimeoutMs = 1000;

// Gains carry their channel, so that the test can tell which change the accounting names.
BSTM gain(int channel) {
    // Three payload bytes starting with the channel, enough for tagged() to see the frame as
    // addressed and number its change by that channel.
    return request(1, Mcs::GAIN, {std::uint8_t(channel), 0, 0});
}
BSTM levels() {
    return request(1, Mcs::MCS_GET_LEVELS);
}
BSTM poll() {
    return request(1, Mcs::MCS_POLL);
}
// The index is the request's first payload byte; a matching reply names it in its own payload byte
// 0.
BSTM nameRequest(int index) {
    return request(1, Mcs::MCS_GET_PRESET_NAME, {std::uint8_t(index)});
}

// One event of a row, or a check of what the accounting says at that point.
struct Step {
    enum Kind {
        Write,        // a new frame in flight, written once
        Unwritten,    // a new frame in flight whose write the transport did not take
        Resend,       // the frame in flight written again after a time-out
        IdleResend,   // the time-out rule re-sent the last frame with nothing in flight
        Reply,        // a reply with this code; `take` is what it must be taken as
        Handled,      // the owner handled the answer: the frame in flight is done; `ask`:
                      // whether the link is to ask its question before the next frame
        Pass,         // ms pass
        TimedOut,     // a reply time-out ran out
        Check,        // what is in doubt now: channels after a clean close and after a fault
        CheckHolding, // whether the next frame is held back
        CheckWait     // the link's next wait, with or without a frame to write
    } kind;
    // Used only by Write and Unwritten; the other kinds leave it empty.
    BSTM frame{};
    std::uint8_t code = 0;
    int index = -1; // the index or block the reply names (payload byte 0); -1: none
    Take take = Take::Answer;
    int ms = 0;
    // Expected channels of the changes in doubt, in the order unconfirmed() returns them.
    std::vector<int> clean{};
    std::vector<int> fault{};
    bool holding = false;
    bool ask = false;
    bool frameToWrite = false;
    // Expected result of nextWait for a CheckWait step.
    ReplyAccounting::Wait wait{};
};

// The helpers fill only the fields their kind reads; the rest keep their defaults, so a plain
// reply expects Take::Answer.
Step write(BSTM f) {
    return {.kind = Step::Write, .frame = std::move(f)};
}
Step unwritten(BSTM f) {
    return {.kind = Step::Unwritten, .frame = std::move(f)};
}
Step resend() {
    return {.kind = Step::Resend};
}
Step idleResend() {
    return {.kind = Step::IdleResend};
}
Step reply(std::uint8_t code, Take take) {
    return {.kind = Step::Reply, .code = code, .take = take};
}
// A reply naming an index or block, as a preset name or a parameter block does.
Step named(std::uint8_t code, int index, Take take) {
    return {.kind = Step::Reply, .code = code, .index = index, .take = take};
}
// An acknowledgement carries no payload and so names no index.
Step ackTaken(Take take = Take::Answer) {
    return reply(Mcs::MCS_ACK, take);
}
Step handled(bool ask = false) {
    return {.kind = Step::Handled, .ask = ask};
}
Step pass(int ms) {
    return {.kind = Step::Pass, .ms = ms};
}
Step timedOut() {
    return {.kind = Step::TimedOut};
}
Step check(std::vector<int> clean, std::vector<int> fault) {
    return {.kind = Step::Check, .clean = std::move(clean), .fault = std::move(fault)};
}
Step holding(bool on) {
    return {.kind = Step::CheckHolding, .holding = on};
}
Step waits(bool frameToWrite, int ms, bool replyTimeout) {
    return {.kind = Step::CheckWait,
            .frameToWrite = frameToWrite,
            .wait = {.ms = ms, .replyTimeout = replyTimeout}};
}

// A change written and answered, handled by the owner.
std::vector<Step> answeredGain(int channel) {
    // The owner handles it without asking, so the change is left answered and nothing is in
    // flight.
    return {write(gain(channel)), ackTaken(), handled()};
}

// A frame written, carrying a change numbered by its channel (0 without one).
TaggedFrame tagged(const BSTM& frame) {
    // Only a frame longer than PayloadOffset + 2 bytes gets a change number; any other keeps the
    // default number, which channels() reports as 0.
    const bool addressed = frame.size() > std::size_t(Mcs::PayloadOffset) + 2;
    TaggedFrame tagged{frame, {}};
    if (addressed) tagged.change.number = frame[Mcs::PayloadOffset];
    return tagged;
}

// The channels of the changes the frames carry: what the report will name them by.
std::vector<int> channels(const std::vector<TaggedFrame>& frames) {
    // Reads only the change number, so the check compares channels and ignores the rest of each
    // frame.
    std::vector<int> out;
    for (const TaggedFrame& f : frames)
        out.push_back(int(f.change.number));
    return out;
}

// The steps are fragments run one after another, so shared sequences such as answeredGain can open
// or sit inside a row.
struct Row {
    const char* rule;
    std::vector<std::vector<Step>> steps; // concatenated
};

// Replays a row step by step; the step counter runs across fragments, so a failure names its rule
// and the step's position in the whole row.
void run(const Row& row) {
    ReplyAccounting acc;
    // Only Pass steps move this clock, so every call between two Pass steps sees the same time.
    std::int64_t now = 1000;
    // The frame reply() is told about; a re-send leaves it as it is and a Handled step clears it.
    std::optional<TaggedFrame> inFlight;
    BSTM last; // the last frame written
    int at = 0;
    for (const auto& part : row.steps) {
        for (const Step& s : part) {
            SCOPED_TRACE("step " + std::to_string(at++));
            switch (s.kind) {
            case Step::Write:
            case Step::Unwritten:
                // A new frame: it is taken, its write starts and then ends, taken by the transport
                // for Write and not for Unwritten, which is why the last row's acknowledgement is
                // stray.
                inFlight = tagged(s.frame);
                last = s.frame;
                acc.frameTaken();
                acc.writeStarted();
                acc.writeEnded(true, s.kind == Step::Write, now, TimeoutMs, last);
                break;
            // No frameTaken: the same frame is written again and stays the frame in flight.
            case Step::Resend:
                acc.writeStarted();
                acc.writeEnded(true, true, now, TimeoutMs, last);
                break;
            // The first argument false marks a re-send with nothing in flight; the last frame
            // written goes out again.
            case Step::IdleResend:
                acc.writeStarted();
                acc.writeEnded(false, true, now, TimeoutMs, last);
                break;
            case Step::Reply: {
                // The reply's payload is the named index as one byte, or empty when the step names
                // none.
                const BSTM frame =
                    ::reply(1, s.code, s.index < 0 ? BSTM{} : BSTM{std::uint8_t(s.index)});
                // Passing null when nothing is in flight is what makes a reply after the owner
                // handled its frame count as stray.
                EXPECT_EQ(acc.reply(inFlight ? &*inFlight : nullptr, frame, now), s.take);
                break;
            }
            case Step::Handled:
                // answered() returns whether the link asks its question before the next frame;
                // clearing inFlight afterwards means later replies find nothing to answer.
                EXPECT_EQ(acc.answered(now, TimeoutMs, last), s.ask)
                    << "whether the link asks before the next frame";
                inFlight.reset();
                break;
            case Step::Pass:
                now += s.ms;
                break;
            case Step::TimedOut:
                // Told whether a frame is in flight: only a quiet time-out with nothing in flight
                // and no replies owed ends the doubt.
                acc.timedOut(inFlight.has_value(), now);
                break;
            case Step::Check:
                // Both views at the same moment: in the first row, gain 2 is in doubt only after a
                // fault until TimeoutMs + 1 ms have passed.
                EXPECT_EQ(channels(acc.unconfirmed(false, now, TimeoutMs)), s.clean)
                    << "after a clean close";
                EXPECT_EQ(channels(acc.unconfirmed(true, now, TimeoutMs)), s.fault)
                    << "after a fault";
                break;
            case Step::CheckHolding:
                EXPECT_EQ(acc.holding(now), s.holding);
                break;
            case Step::CheckWait: {
                // Both the length and whether the wait ending is a reply time-out must match.
                const ReplyAccounting::Wait w = acc.nextWait(s.frameToWrite, now, TimeoutMs);
                EXPECT_EQ(w.ms, s.wait.ms);
                EXPECT_EQ(w.replyTimeout, s.wait.replyTimeout) << "a reply time-out when it ends";
                break;
            }
            }
        }
    }
}

} // namespace

TEST(ReplyAccountingTest, OneRowPerRule) {
    // In the wait row, right after the idle re-send a frame to write waits 1000 ms; 500 ms later
    // it waits 501; after the full 1000 ms it goes at once, while with nothing to write the wait
    // is a fresh 1000 ms that ends in a reply time-out.
    const Row rows[] = {
        {"an answered change is vouched for, except within one time-out before a fault",
         {answeredGain(2), {check({}, {2}), pass(TimeoutMs + 1), check({}, {})}}},
        {"polls and reads are never counted as changes",
         {{write(poll()), ackTaken(), handled(), check({}, {})}}},
        {"a reply with nothing in flight slips the count: every change since the last match "
         "is in doubt",
         {answeredGain(2),
          answeredGain(3),
          {ackTaken(Take::Stray), pass(5 * TimeoutMs), check({2, 3}, {2, 3})}}},
        {"a reply whose code cannot answer the frame in flight is stray and answers nothing",
         {{write(gain(4)), reply(Mcs::REPLY_LEVELS, Take::Stray), ackTaken(), handled(),
           check({4}, {4})}}},
        {"a reply that names another request is stray: the count slipped, and the request's "
         "own reply still answers it and ends the doubt",
         {answeredGain(2),
          {write(nameRequest(3)), named(Mcs::REPLY_PRESET_NAME, 2, Take::Stray), check({2}, {2}),
           named(Mcs::REPLY_PRESET_NAME, 3, Take::Answer), handled(), check({}, {})}}},
        {"a reply that names its own request ends the doubt",
         {answeredGain(2),
          {ackTaken(Take::Stray)},
          answeredGain(3),
          {write(levels()), reply(Mcs::REPLY_LEVELS, Take::Answer), handled(), check({}, {})}}},
        {"a quiet reply time-out with nothing in flight ends the doubt",
         {answeredGain(2), {ackTaken(Take::Stray), pass(TimeoutMs), timedOut(), check({}, {})}}},
        {"a reply time-out with a frame in flight does not end the doubt",
         {answeredGain(2), {ackTaken(Take::Stray), write(gain(3)), timedOut(), check({2}, {2})}}},
        {"a reply time-out while replies are owed does not end the doubt",
         {answeredGain(2),
          {ackTaken(Take::Stray), write(gain(3)), resend(), ackTaken(), handled(true), timedOut(),
           check({2, 3}, {2, 3}), pass(TimeoutMs), timedOut(), check({}, {})}}},
        {"a re-sent change's other acknowledgements are its own: nothing is held back, the link "
         "asks first, and they come before its question's answer, which ends the doubt",
         {{write(gain(2)), resend(), resend(), ackTaken(), handled(true), holding(false),
           write(levels()), ackTaken(Take::Absorbed), ackTaken(Take::Absorbed),
           reply(Mcs::REPLY_LEVELS, Take::Answer), handled(), check({}, {})}}},
        {"an acknowledgement beyond those owed while the question waits is stray",
         {{write(gain(2)), resend(), ackTaken(), handled(true), write(levels()),
           ackTaken(Take::Absorbed), ackTaken(Take::Stray), reply(Mcs::REPLY_LEVELS, Take::Answer),
           handled(), check({}, {})}}},
        {"a re-sent request whose reply names it holds nothing back and asks nothing; its "
         "other reply is told from the next request's by its name",
         {{write(nameRequest(3)), resend(), named(Mcs::REPLY_PRESET_NAME, 3, Take::Answer),
           handled(false), holding(false), waits(true, 0, false), write(nameRequest(4)),
           named(Mcs::REPLY_PRESET_NAME, 3, Take::Absorbed),
           named(Mcs::REPLY_PRESET_NAME, 4, Take::Answer), handled(), check({}, {})}}},
        {"the processor answers in order: an owed reply not come before a later request's "
         "answer never comes",
         {{write(nameRequest(3)), resend(), named(Mcs::REPLY_PRESET_NAME, 3, Take::Answer),
           handled(), write(nameRequest(4)), named(Mcs::REPLY_PRESET_NAME, 4, Take::Answer),
           handled(), write(nameRequest(5)), named(Mcs::REPLY_PRESET_NAME, 3, Take::Stray)}}},
        {"a request asked again while its owed reply is due takes the first to come; the next "
         "is absorbed",
         {{write(nameRequest(3)), resend(), named(Mcs::REPLY_PRESET_NAME, 3, Take::Answer),
           handled(), write(nameRequest(3)), named(Mcs::REPLY_PRESET_NAME, 3, Take::Answer),
           handled(), named(Mcs::REPLY_PRESET_NAME, 3, Take::Absorbed)}}},
        {"owed replies are forgotten after the reply time-out of the frame that owes them",
         {{write(nameRequest(3)), resend(), named(Mcs::REPLY_PRESET_NAME, 3, Take::Answer),
           handled(), pass(TimeoutMs), write(nameRequest(4)),
           named(Mcs::REPLY_PRESET_NAME, 3, Take::Stray)}}},
        {"an idle re-send of a change owes its acknowledgement and holds the next frame back",
         {answeredGain(2),
          {idleResend(), holding(true), ackTaken(Take::Absorbed), holding(false), check({}, {2})}}},
        {"a wait that only held a frame back for owed replies is not a reply time-out",
         {answeredGain(2),
          {idleResend(), waits(true, TimeoutMs, false), pass(TimeoutMs / 2),
           waits(true, TimeoutMs / 2 + 1, false), waits(false, TimeoutMs / 2 + 1, false),
           pass(TimeoutMs / 2), waits(true, 0, false), waits(false, TimeoutMs, true)}}},
        {"an idle re-send's acknowledgement is forgotten after one reply time-out",
         {answeredGain(2),
          {idleResend(), pass(TimeoutMs), holding(false), write(gain(3)), ackTaken(Take::Answer),
           handled(), check({}, {2, 3})}}},
        {"an idle re-send of a request whose reply names it holds nothing back",
         {{write(nameRequest(3)), named(Mcs::REPLY_PRESET_NAME, 3, Take::Answer), handled(),
           idleResend(), holding(false), write(nameRequest(4)),
           named(Mcs::REPLY_PRESET_NAME, 3, Take::Absorbed),
           named(Mcs::REPLY_PRESET_NAME, 4, Take::Answer)}}},
        {"a frame the transport did not take cannot be answered",
         {{unwritten(gain(2)), ackTaken(Take::Stray)}}},
    };
    // Each row gets its own accounting and clock inside run, so no state carries from one rule to
    // the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rule);
        run(row);
    }
}

TEST(ReplyAccountingTest, TheFrameInFlightCountsAsWrittenFromItsFirstWrite) {
    ReplyAccounting acc;
    // Taken but not yet written: a reply could not be an answer to it yet.
    acc.frameTaken();
    EXPECT_FALSE(acc.inFlightWritten());
    acc.writeStarted();
    EXPECT_TRUE(acc.inFlightWritten()) << "a write under way may reach the processor";
    // Time 0 here; only the written flag matters, so the clock is never moved.
    acc.writeEnded(true, false, 0, TimeoutMs, gain(1));
    EXPECT_FALSE(acc.inFlightWritten()) << "the transport took nothing";
    acc.writeStarted();
    acc.writeEnded(true, true, 0, TimeoutMs, gain(1));
    EXPECT_TRUE(acc.inFlightWritten());
}

// Which reply answers which request: the code must be the request's reply code, and where the
// reply names an index or block, the request's own.
TEST(ReplyAccountingTest, AReplyAnswersOnlyTheRequestItNames) {
    // Block 7 of preset 3, 50 bytes of data.
    BSTM download{7, 2};
    // The reply names the block by the request's first payload byte, 7; a reply naming 2, the
    // second byte, is stray. The data is padded to 50 bytes of zeros.
    download.resize(2 + 50);
    // Each case: the request in flight, the reply's code and payload, and how the reply must be
    // taken.
    const struct {
        const char* name;
        BSTM request;
        std::uint8_t code;
        BSTM payload;
        Take take;
    } cases[] = {
        {"the name asked for", nameRequest(3), Mcs::REPLY_PRESET_NAME, {3, 'A'}, Take::Answer},
        {"a copy of the name before",
         nameRequest(3),
         Mcs::REPLY_PRESET_NAME,
         {2, 'A'},
         Take::Stray},
        {"the parameter block asked for",
         request(1, Mcs::MCS_READ_PARAMETERS, {5}),
         Mcs::MCS_PARAMETER_BLOCK,
         {5, 0},
         Take::Answer},
        {"another parameter block",
         request(1, Mcs::MCS_READ_PARAMETERS, {5}),
         Mcs::MCS_PARAMETER_BLOCK,
         {4, 0},
         Take::Stray},
        {"the stored block asked for",
         request(1, Mcs::MCS_READ_PRESET_BLOCK, {11}),
         Mcs::REPLY_PRESET_BLOCK,
         {11, 0},
         Take::Answer},
        {"another stored block",
         request(1, Mcs::MCS_READ_PRESET_BLOCK, {11}),
         Mcs::REPLY_PRESET_BLOCK,
         {10, 0},
         Take::Stray},
        {"the block just written",
         request(1, Mcs::DOWNLOAD, download),
         Mcs::REPLY_DOWNLOAD,
         {7},
         Take::Answer},
        {"another block written",
         request(1, Mcs::DOWNLOAD, download),
         Mcs::REPLY_DOWNLOAD,
         {2},
         Take::Stray},
        {"a block reply too short to name one",
         request(1, Mcs::MCS_READ_PARAMETERS, {0}),
         Mcs::MCS_PARAMETER_BLOCK,
         {},
         Take::Stray},
        {"a level reply to its request", levels(), Mcs::REPLY_LEVELS, {0, 0}, Take::Answer},
        {"a name reply to a level request", levels(), Mcs::REPLY_PRESET_NAME, {0}, Take::Stray},
        {"the preset number, which names nothing",
         request(1, Mcs::MCS_GET_PRESET_NUMBER),
         Mcs::REPLY_PRESET_NUMBER,
         {4},
         Take::Answer},
        {"an acknowledgement to a change", gain(2), Mcs::MCS_ACK, {}, Take::Answer},
        {"an acknowledgement to a name read", nameRequest(0), Mcs::MCS_ACK, {}, Take::Stray},
    };
    // Each case starts clean with its request written and taken at time 0, so only the reply's
    // code and named index decide.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReplyAccounting acc;
        acc.frameTaken();
        acc.writeStarted();
        acc.writeEnded(true, true, 0, TimeoutMs, c.request);
        const TaggedFrame inFlight = tagged(c.request);
        // The request is tagged as run does, and the reply comes at the same time 0.
        EXPECT_EQ(acc.reply(&inFlight, ::reply(1, c.code, c.payload), 0), c.take);
    }
}
