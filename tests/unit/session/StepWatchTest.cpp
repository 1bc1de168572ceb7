// The step watch's rule, row by row: what the exchange sent and what it saw of the link go in
// with the time, what to do comes out. No timer, no link, no exchange.
#include "session/StepWatch.h"

#include "device/McsCodes.h"
#include "device/McsCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Action = StepWatch::Action;

constexpr int TimeoutMs = 1000;

// One event at time t: the exchange looks (the link holding the step or not), hands the step
// asked again over, or sends a new step.
struct Event {
    enum What { Held, Free, Taken, NewStep } what;
    std::int64_t t;
    Action expected = Action::Wait; // for Held and Free
    int timeoutMs = TimeoutMs;      // the link's, as the exchange sees it when it looks
};

struct Row {
    const char* rule;
    int maxResends;
    std::vector<Event> events;
};

const char* nameOf(Action a) {
    switch (a) {
    case Action::Wait:
        return "wait";
    case Action::AskAgain:
        return "ask again";
    case Action::EndLink:
        return "end the link";
    }
    return "?";
}

StepWatch::Step recallStep() {
    return {CM_MCS_CMD(1, Mcs::MCS_RECALL_PRESET, 5), {7, {}, true}};
}

} // namespace

TEST(StepWatchTest, OneRowPerRule) {
    using E = Event;
    const Row rows[] = {
        {"the link holding the step rules, however long it takes",
         2,
         {{E::Held, 100}, {E::Held, 5000}, {E::Held, 60000}}},
        {"asked again a whole reply time-out after the link let it go, not at the next look",
         2,
         {{E::Held, 0},
          {E::Free, 100},
          {E::Free, 200},
          {E::Free, 1099},
          {E::Free, 1100, Action::AskAgain}}},
        {"a re-ask the link took starts the wait again, even when answered before the next look",
         2,
         {{E::Free, 0},
          {E::Free, 1000, Action::AskAgain},
          {E::Taken, 1000},
          {E::Free, 1100},
          {E::Free, 2099},
          {E::Free, 2100, Action::AskAgain}}},
        {"a re-ask the link still holds waits for the link",
         2,
         {{E::Free, 0},
          {E::Free, 1000, Action::AskAgain},
          {E::Taken, 1000},
          {E::Held, 1100},
          {E::Held, 9000},
          {E::Free, 9100},
          {E::Free, 10099},
          {E::Free, 10100, Action::AskAgain}}},
        {"the link holding the step again restarts the wait",
         2,
         {{E::Free, 0},
          {E::Held, 900},
          {E::Free, 1000},
          {E::Free, 1999},
          {E::Free, 2000, Action::AskAgain}}},
        {"past the re-send limit the link ends, once",
         2,
         {{E::Free, 0},
          {E::Free, 1000, Action::AskAgain},
          {E::Taken, 1000},
          {E::Free, 1000},
          {E::Free, 2000, Action::AskAgain},
          {E::Taken, 2000},
          {E::Free, 2000},
          {E::Free, 3000, Action::EndLink},
          {E::Free, 4000},
          {E::Free, 9000}}},
        {"no re-sends: the first quiet time-out ends the link",
         0,
         {{E::Free, 0}, {E::Free, 999}, {E::Free, 1000, Action::EndLink}}},
        {"a new step has re-asks of its own",
         1,
         {{E::Free, 0},
          {E::Free, 1000, Action::AskAgain},
          {E::Taken, 1000},
          {E::NewStep, 1500},
          {E::Free, 1600},
          {E::Free, 2600, Action::AskAgain},
          {E::Taken, 2600},
          {E::Free, 2600},
          {E::Free, 3600, Action::EndLink}}},
        {"the link's time-out as it is when the watch looks",
         2,
         {{E::Free, 0, Action::Wait, 5000},
          {E::Free, 1000, Action::Wait, 5000},
          {E::Free, 4999, Action::Wait, 5000},
          {E::Free, 5000, Action::AskAgain, 5000}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rule);
        StepWatch watch;
        std::uint64_t ticket = 1;
        watch.watch(recallStep(), ticket);
        for (const Event& e : row.events) {
            SCOPED_TRACE("at " + std::to_string(e.t) + " ms");
            switch (e.what) {
            case Event::Taken:
                watch.askedAgain(++ticket);
                break;
            case Event::NewStep:
                watch.watch({CM_MCS_CMD(1, Mcs::MCS_READ_PARAMETERS, 0), {}}, ++ticket);
                break;
            case Event::Held:
            case Event::Free: {
                const Action a = watch.look(e.t, {.holdsStep = e.what == Event::Held,
                                                  .timeoutMs = e.timeoutMs,
                                                  .maxResends = row.maxResends});
                EXPECT_STREQ(nameOf(a), nameOf(e.expected));
                break;
            }
            }
        }
    }
}

// The step asked again is the one watched, with the change it carries, and the link is asked
// by the ticket of the frame handed last: a report names the operation once.
TEST(StepWatchTest, AStepAskedAgainIsTheSameOperationUnderItsNewTicket) {
    StepWatch watch;
    const StepWatch::Step step = recallStep();
    watch.watch(step, 11);
    EXPECT_EQ(watch.ticket(), 11u);
    ASSERT_EQ(watch.look(0, {.holdsStep = false, .timeoutMs = TimeoutMs, .maxResends = 1}),
              Action::Wait);
    ASSERT_EQ(watch.look(TimeoutMs, {.holdsStep = false, .timeoutMs = TimeoutMs, .maxResends = 1}),
              Action::AskAgain);
    ASSERT_TRUE(watch.watching());
    EXPECT_EQ(watch.step().change, step.change);
    EXPECT_EQ(LCmd::BuildFrame(watch.step().request, 1), LCmd::BuildFrame(step.request, 1));
    watch.askedAgain(12);
    EXPECT_EQ(watch.ticket(), 12u) << "the link is asked about the frame handed again";
    EXPECT_EQ(watch.step().change, step.change);
    watch.stop();
    EXPECT_FALSE(watch.watching());
}
