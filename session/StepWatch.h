#pragma once
#include "device/FrameChange.h"
#include "device/LCmd.h"

#include <cstdint>
#include <optional>

// The rule by which a chain waiting for a reply never waits forever.
//
// The link pairs replies with frames as well as it can; a reply it took as the answer to the
// chain's request may still not be the one the chain waits for (an answer naming another unit,
// a copy of an earlier answer, an acknowledgement of another frame), and the link then has
// nothing more to send for it. While the link holds the step (in flight, waiting, re-sent by
// the link) its own time-outs and re-sends rule. Once it has held it for none of a whole reply
// time-out, the step is asked again as the link would re-send it: the same request carrying
// the same change, so that the report names the operation once. Each re-ask the link takes
// starts the wait again. Past the link's re-send limit the link ends as one that got no reply.
//
// The link is asked by the ticket it gave the frame, never by the frame's bytes: a frame of
// the same bytes handed over for another reason is not the step.
//
// No timer and no clock of its own: the exchange says what it sent and, when it looks, the
// time and what the link shows; the watch says what to do.
class StepWatch {
public:
    // The step a chain waits on: its request and the change it carries (the operation it is a
    // step of; number 0 for a read, which changes nothing).
    struct Step {
        LCmd request;
        FrameChange change;
    };
    // The open link as the watch sees it when it looks.
    struct Link {
        bool holdsStep = false; // the frame of the watched ticket is in flight or waits
        int timeoutMs = 0;      // the reply time-out the link waits with (ms, as it waits)
        int maxResends = 0;     // the link's re-send limit
    };
    enum class Action {
        Wait,     // nothing to do yet
        AskAgain, // hand step() to the link again and tell askedAgain its ticket
        EndLink,  // the re-send limit is spent: the link ends as one that got no reply
    };

    // A chain sent a new step and waits on it; ticket: the link's for the frame handed over.
    void watch(Step step, std::uint64_t ticket);
    // The step asked again was handed to the link under this ticket: the wait starts again.
    void askedAgain(std::uint64_t ticket);
    // No chain waits on a step any longer.
    void stop();

    bool watching() const { return step_.has_value(); }
    // The step watched; only while watching().
    const Step& step() const { return *step_; }
    std::uint64_t ticket() const { return ticket_; }

    // What to do at nowMs, the link being as it is. After EndLink the watch has stopped.
    Action look(std::int64_t nowMs, const Link& link);

private:
    std::optional<Step> step_;
    std::uint64_t ticket_ = 0;
    int reasks_ = 0; // times this step was asked again
    // Since when the link holds the step no longer, as first seen (ms); -1: it holds it, or
    // the wait has not been seen to start.
    std::int64_t freeSinceMs_ = -1;
};
