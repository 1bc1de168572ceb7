#pragma once
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

// Hands items made on any thread to the thread that created the queue, in the order they
// were pushed, without the pushing thread ever waiting for the receiver.
//
// Threads. push() may be called on any thread: it stores the item under a short lock and,
// unless a wake is already on its way, posts one event to the owning thread. There the wake
// hands the items to the handler one at a time, with no lock held, until the queue is
// empty; only then may a push post again. So a burst of pushes costs one wake, an item
// pushed while the handler runs joins the running wake, and a handler that runs a nested
// event loop is never entered again from inside it. The handler may delete the queue (or
// its owner): the items not yet handed over are dropped and nothing of the queue is touched
// afterwards. Deleting the queue also drops a wake not yet handled; no thread may push
// while the queue is deleted.
template <class T> class CoalescingQueue : public QObject {
public:
    // Owning thread: the handler runs on the thread that creates the queue.
    explicit CoalescingQueue(std::function<void(T)> handle) : handle_(std::move(handle)) {}
    ~CoalescingQueue() override { *alive_ = false; }
    CoalescingQueue(const CoalescingQueue&) = delete;
    CoalescingQueue& operator=(const CoalescingQueue&) = delete;

    // Any thread.
    void push(T item) {
        {
            std::lock_guard lock(mutex_);
            items_.push_back(std::move(item));
            if (posted_) return;
            posted_ = true;
        }
        wake();
    }

protected:
    // The event is not looked at: it only says "something is waiting".
    void customEvent(QEvent*) override {
        // The handler may delete this queue, its handler with it: both are held here.
        const std::shared_ptr<bool> alive = alive_;
        const std::function<void(T)> handle = handle_;
        for (;;) {
            std::optional<T> item;
            {
                std::lock_guard lock(mutex_);
                if (items_.empty()) {
                    posted_ = false;
                    return;
                }
                item.emplace(std::move(items_.front()));
                items_.pop_front();
            }
            try {
                handle(std::move(*item));
            } catch (...) {
                // The exception is shown at the event boundary and the program goes on:
                // a fresh wake hands over the rest, so the queue is not left waiting for
                // a wake that never comes.
                if (*alive) wake();
                throw;
            }
            if (!*alive) return;
        }
    }

private:
    static QEvent::Type wakeEventType() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    void wake() { QCoreApplication::postEvent(this, new QEvent(wakeEventType())); }

    // Owning thread only.
    const std::function<void(T)> handle_;
    const std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); // false once deleted

    std::mutex mutex_;    // guards items_ and posted_
    std::deque<T> items_; // pushed, not yet handed over
    bool posted_ = false; // a wake is on its way or running; cleared when it empties items_
};
