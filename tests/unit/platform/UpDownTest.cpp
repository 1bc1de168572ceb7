#include "platform/UpDown.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct Request {
    int positionBefore;
    int newValue;
    UpDown::Direction direction;
};

// An up-down of the EQ editors: -1000..1000, recording every change request.
struct Fixture {
    UpDown ud;
    std::vector<Request> requests;
    bool allow = true;
    explicit Fixture(int start) {
        ud.setRange(-1000, 1000);
        ud.setPosition(start);
        ud.resize(16, 22);
        ud.setOnChangingEx(
            [this](UpDown& sender, bool& allowChange, int newValue, UpDown::Direction d) {
                requests.push_back({sender.position(), newValue, d});
                allowChange = allow;
            });
    }
};

struct SetCase {
    const char* name;
    int start;
    int request;
    bool raised;
    UpDown::Direction direction;
    int end;
};

} // namespace

// Setting the position from code raises the request before the move, with its direction.
TEST(UpDownTest, SetPositionRaisesTheRequestBeforeTheMove) {
    using D = UpDown::Direction;
    const SetCase cases[] = {
        {"equal value raises nothing", 100, 100, false, D::None, 100},
        {"higher value is up", 100, 101, true, D::Up, 101},
        {"lower value is down", 100, 40, true, D::Down, 40},
        {"beyond max going up is none, clamped", 999, 1500, true, D::None, 1000},
        {"below min going down is none, clamped", -999, -1001, true, D::None, -1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.start);
        f.ud.setPosition(c.request);
        ASSERT_EQ(f.requests.size(), c.raised ? 1u : 0u);
        if (c.raised) {
            EXPECT_EQ(f.requests[0].positionBefore, c.start)
                << "raised before the position changes";
            EXPECT_EQ(f.requests[0].newValue, c.request);
            EXPECT_EQ(f.requests[0].direction, c.direction);
        }
        EXPECT_EQ(f.ud.position(), c.end);
    }
}

// Arrow clicks: one request per click; at the limit the request still comes, with no
// direction, and the position stays.
TEST(UpDownTest, ArrowClicksRaiseOneRequestEach) {
    using D = UpDown::Direction;
    Fixture f(999);
    QTest::mouseClick(&f.ud, Qt::LeftButton, {}, QPoint(8, 3));
    QTest::mouseClick(&f.ud, Qt::LeftButton, {}, QPoint(8, 3));
    QTest::mouseClick(&f.ud, Qt::LeftButton, {}, QPoint(8, 18));
    ASSERT_EQ(f.requests.size(), 3u);
    EXPECT_EQ(f.requests[0].direction, D::Up);
    EXPECT_EQ(f.requests[1].direction, D::None);
    EXPECT_EQ(f.requests[1].newValue, 1001);
    EXPECT_EQ(f.requests[2].direction, D::Down);
    EXPECT_EQ(f.ud.position(), 999);
}

TEST(UpDownTest, ArrowKeysStepLikeTheArrows) {
    using D = UpDown::Direction;
    Fixture f(0);
    QTest::keyClick(&f.ud, Qt::Key_Up);
    QTest::keyClick(&f.ud, Qt::Key_Down);
    QTest::keyClick(&f.ud, Qt::Key_Down);
    ASSERT_EQ(f.requests.size(), 3u);
    EXPECT_EQ(f.requests[0].direction, D::Up);
    EXPECT_EQ(f.requests[2].direction, D::Down);
    EXPECT_EQ(f.ud.position(), -1);
}

TEST(UpDownTest, RefusedRequestLeavesThePosition) {
    Fixture f(5);
    f.allow = false;
    QSignalSpy spy(&f.ud, &UpDown::changed);
    f.ud.stepUp();
    f.ud.setPosition(50);
    EXPECT_EQ(f.requests.size(), 2u);
    EXPECT_EQ(f.ud.position(), 5);
    EXPECT_EQ(spy.count(), 0);
}

// A handler that moves its own up-down (the spin handlers do, under their update guard)
// raises a nested request; the outer request still ends at its own value.
TEST(UpDownTest, NestedMoveInsideTheHandlerThenOuterRequestWins) {
    UpDown ud;
    ud.setRange(-1000, 1000);
    int depth = 0;
    int calls = 0;
    ud.setOnChangingEx([&](UpDown& sender, bool&, int, UpDown::Direction) {
        ++calls;
        if (depth++ == 0) sender.setPosition(0);
        --depth;
    });
    ud.setPosition(10);
    EXPECT_EQ(calls, 1) << "setting 0 at 0 raises nothing";
    ud.setPosition(20);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(ud.position(), 20);
}
