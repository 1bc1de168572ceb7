#pragma once
#include "platform/CoalescingQueue.h"

#include <QString>

// Traffic lines made on a link worker, handed to the main thread without the worker ever
// waiting for it: push() stores the line under a short lock and wakes the main thread,
// which hands every waiting line, in order, to the delivery function given at
// construction. Created on the main thread; push() from any thread.
using TrafficLineQueue = CoalescingQueue<QString>;
