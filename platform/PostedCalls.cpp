#include "platform/PostedCalls.h"

#include <QCoreApplication>
#include <QEvent>

namespace {
QEvent::Type postedCallsEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
} // namespace

PostedCalls::PostedCalls() {
    postedCallsEventType();
}

PostedCalls::~PostedCalls() = default;

void PostedCalls::post(std::function<void()> call) {
    bool wake;
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
        wake = !posted_;
        posted_ = true;
    }
    if (wake) QCoreApplication::postEvent(this, new QEvent(postedCallsEventType()));
}

void PostedCalls::customEvent(QEvent*) {
    std::deque<std::function<void()>> calls;
    {
        std::lock_guard lock(mutex_);
        calls.swap(calls_);
        posted_ = false;
    }
    for (const auto& call : calls)
        call();
}
