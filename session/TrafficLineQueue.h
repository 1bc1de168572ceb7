#pragma once
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class LinkMailbox;

// Traffic lines made on a link worker, handed to the main thread without the worker ever
// waiting for it: push() stores the line under a short lock and wakes the main thread,
// which hands every waiting line, in order, to the delivery function.
class TrafficLineQueue {
public:
    // Main thread: the queue delivers on the thread that creates it.
    explicit TrafficLineQueue(std::function<void(const QString&)> deliver);
    ~TrafficLineQueue();
    TrafficLineQueue(const TrafficLineQueue&) = delete;
    TrafficLineQueue& operator=(const TrafficLineQueue&) = delete;

    // Any thread.
    void push(QString line);

private:
    void drain();

    std::function<void(const QString&)> deliver_;
    std::unique_ptr<LinkMailbox> mailbox_;
    std::mutex mutex_; // guards lines_ and posted_
    std::deque<QString> lines_;
    bool posted_ = false;
};
