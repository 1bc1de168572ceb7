/*
 * Holds the watched step, its ticket, its re-ask count and when the link was first seen free of
 * it; look turns that state, the time and the link's view into Wait, AskAgain or EndLink.
 */
#include "session/StepWatch.h"

#include <algorithm>

void StepWatch::watch(Step step, std::uint64_t ticket) {
    step_ = std::move(step);
    ticket_ = ticket;
    reasks_ = 0;
    freeSinceMs_ = -1;
}

void StepWatch::askedAgain(std::uint64_t ticket) {
    ticket_ = ticket;
    freeSinceMs_ = -1;
}

void StepWatch::stop() {
    step_.reset();
    ticket_ = 0;
    reasks_ = 0;
    freeSinceMs_ = -1;
}

StepWatch::Action StepWatch::look(std::int64_t nowMs, const Link& link) {
    if (!step_) return Action::Wait;
    if (link.holdsStep) {
        freeSinceMs_ = -1;
        return Action::Wait;
    }
    if (freeSinceMs_ < 0) freeSinceMs_ = nowMs;
    // A time-out of 0 counts as 1 ms: free since 1000, at 1000 it waits (0 < 1); at 1001 it
    // re-asks or ends the link.
    if (nowMs - freeSinceMs_ < std::max(1, link.timeoutMs)) return Action::Wait;
    if (reasks_ < link.maxResends) {
        ++reasks_;
        return Action::AskAgain;
    }
    stop();
    return Action::EndLink;
}
