/*
 * The queue's handler simply invokes each function it is given.
 */
#include "platform/PostedCalls.h"

PostedCalls::PostedCalls() : CoalescingQueue([](std::function<void()> call) { call(); }) {}
