// The queue that carries worker results to the main thread: order, the thread the handler
// runs on, one wake for a burst, and a handler that deletes the queue or throws.
#include "platform/CoalescingQueue.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Counts the wakes the queue receives (every event it gets is one).
class WakeCounter : public QObject {
public:
    int wakes = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() >= QEvent::User) ++wakes;
        return false;
    }
};

struct Item {
    int producer;
    int index;
};

} // namespace

TEST(CoalescingQueueTest, ItemsFromManyThreadsReachTheOwningThreadInTheirOrder) {
    constexpr int Producers = 4;
    constexpr int PerProducer = 500;
    std::vector<Item> got;
    bool offThread = false;
    const auto mainThread = std::this_thread::get_id();
    CoalescingQueue<Item> queue([&](Item item) {
        offThread = offThread || std::this_thread::get_id() != mainThread;
        got.push_back(item);
    });

    std::vector<std::thread> producers;
    for (int p = 0; p < Producers; ++p)
        producers.emplace_back([&queue, p] {
            for (int i = 0; i < PerProducer; ++i)
                queue.push({p, i});
        });
    const bool all = QTest::qWaitFor([&] { return got.size() == Producers * PerProducer; });
    for (auto& t : producers)
        t.join();
    ASSERT_TRUE(all) << got.size() << " items arrived";
    EXPECT_FALSE(offThread) << "the handler runs on the thread that created the queue";
    std::vector<int> next(Producers, 0);
    for (const Item& item : got)
        ASSERT_EQ(item.index, next[item.producer]++) << "producer " << item.producer;
}

TEST(CoalescingQueueTest, ABurstCostsOneWakeAndAPushFromTheHandlerJoinsIt) {
    std::vector<int> got;
    CoalescingQueue<int>* self = nullptr;
    CoalescingQueue<int> queue([&](int v) {
        got.push_back(v);
        if (v == 1) self->push(10); // pushed while the wake runs
    });
    self = &queue;
    WakeCounter counter;
    queue.installEventFilter(&counter);

    for (int v : {1, 2, 3})
        queue.push(v);
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 4; }));
    EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 10}));
    QCoreApplication::sendPostedEvents(&queue);
    EXPECT_EQ(counter.wakes, 1);

    queue.push(4); // the queue was drained: a new push wakes again
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 5; }));
    EXPECT_EQ(counter.wakes, 2);
}

TEST(CoalescingQueueTest, AHandlerThatDeletesTheQueueDropsTheRest) {
    std::vector<int> got;
    std::unique_ptr<CoalescingQueue<int>> queue;
    queue = std::make_unique<CoalescingQueue<int>>([&](int v) {
        got.push_back(v);
        if (v == 2) queue.reset(); // as a link handler may close and delete its link
    });
    for (int v : {1, 2, 3})
        queue->push(v);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !queue; }));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(got, (std::vector<int>{1, 2}));
}

// An exception that escapes the handler is shown at the event boundary and the program goes
// on; the items behind it must not wait for a wake that never comes.
TEST(CoalescingQueueTest, AThrowingHandlerLeavesTheRestToAFreshWake) {
    std::vector<int> got;
    CoalescingQueue<int> queue([&](int v) {
        got.push_back(v);
        if (v == 1) throw std::runtime_error("handler failed");
    });
    queue.push(1);
    queue.push(2);
    EXPECT_THROW(QCoreApplication::sendPostedEvents(&queue), std::runtime_error);
    EXPECT_EQ(got, (std::vector<int>{1}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 2; }));
    EXPECT_EQ(got[1], 2);
    queue.push(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 3; }))
        << "a push after the drain wakes again";
}
