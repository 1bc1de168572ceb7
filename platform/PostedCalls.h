#pragma once
#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

// Runs functions handed over on any thread later on the thread that created this object,
// in the order they were posted. The functions travel in a lock-guarded queue; the posted
// event only wakes the owning thread. Deleting the object drops what has not run yet; no
// thread may post while it is deleted.
class PostedCalls : public QObject {
public:
    PostedCalls();
    ~PostedCalls() override;

    // Any thread.
    void post(std::function<void()> call);

protected:
    void customEvent(QEvent* event) override;

private:
    std::mutex mutex_; // guards calls_ and posted_
    std::deque<std::function<void()>> calls_;
    bool posted_ = false;
};
