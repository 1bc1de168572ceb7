#pragma once
#include "platform/CoalescingQueue.h"

#include <functional>

// Runs functions handed over on any thread later on the thread that created this object,
// in the order they were posted (a CoalescingQueue of calls, with its thread contract).
// Deleting the object drops what has not run yet; no thread may post while it is deleted.
// It also serves as the context object of timers and connections that must end with it.
class PostedCalls : public CoalescingQueue<std::function<void()>> {
public:
    PostedCalls();

    // Any thread.
    void post(std::function<void()> call) { push(std::move(call)); }
};
