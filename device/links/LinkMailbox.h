#pragma once
#include <QObject>

#include <functional>

// Wakes the main thread from a worker: post() may be called on any thread and makes the
// object's thread run the drain function once, later. Posts made before the drain ran
// may be merged; the drain takes everything waiting. Deleting the mailbox drops a
// post not yet handled. The event itself carries nothing: the data travels in the
// processor's own lock-guarded records.
class LinkMailbox : public QObject {
public:
    explicit LinkMailbox(std::function<void()> drain);

    void post();

protected:
    void customEvent(QEvent* event) override;

private:
    std::function<void()> drain_;
};
