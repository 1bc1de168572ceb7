/*
 * Pushed lines gather in a deque under the mutex, and only the first push since the last drain
 * posts the mailbox. Drain swaps the deque out under the lock, then delivers each line in order
 * outside it.
 */
#include "session/TrafficLineQueue.h"

#include "device/links/LinkMailbox.h"

TrafficLineQueue::TrafficLineQueue(std::function<void(const QString&)> deliver)
    : deliver_(std::move(deliver)), mailbox_(std::make_unique<LinkMailbox>([this] { drain(); })) {}

TrafficLineQueue::~TrafficLineQueue() = default;

void TrafficLineQueue::push(QString line) {
    bool post;
    {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
        post = !posted_;
        posted_ = true;
    }
    if (post) mailbox_->post();
}

void TrafficLineQueue::drain() {
    std::deque<QString> lines;
    {
        std::lock_guard lock(mutex_);
        lines.swap(lines_);
        // Because this is cleared in the same lock as the swap, a push after it posts again, so no
        // line is left waiting without a post.
        posted_ = false;
    }
    for (const QString& line : lines)
        deliver_(line);
}
