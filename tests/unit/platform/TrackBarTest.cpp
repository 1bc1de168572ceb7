#include "platform/TrackBar.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct SetCase {
    const char* name;
    int start;
    int request;
    int expectedPosition;
    int expectedSignals;
};

// The fader range of the gain strips.
constexpr int Min = -280;
constexpr int Max = 120;

void startAt(TrackBar& bar, int position) {
    bar.setRange(Min, Max);
    bar.setPosition(position);
}

} // namespace

// Setting a position from code: equal does nothing; different fires after clamping, even when
// the clamped value is the old one.
TEST(TrackBarTest, SetPositionFiresByTheClampRule) {
    const SetCase cases[] = {
        {"equal value fires nothing", 10, 10, 10, 0},
        {"inside the range", 0, 35, 35, 1},
        {"above max from max still fires", Max, 150, Max, 1},
        {"below min from min still fires", Min, -400, Min, 1},
        {"above max from inside clamps", 100, 200, Max, 1},
        {"below min from inside clamps", 0, -1000, Min, 1},
        {"to max exactly", 119, Max, Max, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrackBar bar(Qt::Vertical);
        startAt(bar, c.start);
        QSignalSpy spy(&bar, &TrackBar::changed);
        bar.setPosition(c.request);
        EXPECT_EQ(bar.position(), c.expectedPosition);
        ASSERT_EQ(spy.count(), c.expectedSignals);
        if (c.expectedSignals > 0) {
            EXPECT_EQ(spy.first().at(0).toInt(), c.expectedPosition);
        }
    }
}

struct KeyCase {
    const char* name;
    int start;
    Qt::Key key;
    int expectedPosition;
    int expectedSignals;
};

// Keys move the bar through the same rule: at an end a further step still fires once.
TEST(TrackBarTest, UserKeysFollowTheSameRule) {
    const KeyCase cases[] = {
        {"up adds a line", 0, Qt::Key_Up, 1, 1},
        {"down takes a line", 0, Qt::Key_Down, -1, 1},
        {"page up adds a page", 0, Qt::Key_PageUp, 6, 1},
        {"page down takes a page", 0, Qt::Key_PageDown, -6, 1},
        {"up at max fires with max", Max, Qt::Key_Up, Max, 1},
        {"page down near min clamps", Min + 2, Qt::Key_PageDown, Min, 1},
        {"home at min fires nothing", Min, Qt::Key_Home, Min, 0},
        {"end goes to max", 0, Qt::Key_End, Max, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrackBar bar(Qt::Vertical);
        bar.setPageSize(6);
        startAt(bar, c.start);
        QSignalSpy spy(&bar, &TrackBar::changed);
        QTest::keyClick(&bar, c.key);
        EXPECT_EQ(bar.position(), c.expectedPosition);
        EXPECT_EQ(spy.count(), c.expectedSignals);
    }
}

// A vertical fader has its maximum at the top: a click above the thumb pages up, a drag to
// the top reaches max, a drag to the bottom reaches min.
TEST(TrackBarTest, VerticalMouseMovesTowardsTheTopForMore) {
    TrackBar bar(Qt::Vertical);
    bar.resize(24, 214);
    bar.setPageSize(6);
    startAt(bar, 0);
    QSignalSpy spy(&bar, &TrackBar::changed);

    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(12, 3));
    EXPECT_EQ(bar.position(), 6);
    EXPECT_EQ(spy.count(), 1);

    const QPoint grip = bar.thumbRect().center();
    QTest::mousePress(&bar, Qt::LeftButton, {}, grip);
    QTest::mouseMove(&bar, QPoint(12, 0));
    EXPECT_EQ(bar.position(), Max);
    QTest::mouseMove(&bar, QPoint(12, bar.height() - 1));
    EXPECT_EQ(bar.position(), Min);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(12, bar.height() - 1));
    EXPECT_EQ(spy.count(), 3);
}

TEST(TrackBarTest, HorizontalPositionAtMapsEndsToLimits) {
    TrackBar bar(Qt::Horizontal);
    bar.resize(114, 24);
    bar.setRange(0, 100);
    EXPECT_EQ(bar.positionAt(QPoint(0, 10)), 0);
    EXPECT_EQ(bar.positionAt(QPoint(57, 10)), 50);
    EXPECT_EQ(bar.positionAt(QPoint(113, 10)), 100);
}

// One wheel notch is one line; half notches add up.
TEST(TrackBarTest, WheelStepsByLineAndAccumulatesHalfNotches) {
    TrackBar bar(Qt::Vertical);
    bar.resize(24, 200);
    startAt(bar, 0);
    QSignalSpy spy(&bar, &TrackBar::changed);
    auto wheel = [&](int delta) {
        QWheelEvent ev(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&bar, &ev);
    };
    wheel(120);
    EXPECT_EQ(bar.position(), 1);
    wheel(60);
    EXPECT_EQ(bar.position(), 1);
    wheel(60);
    EXPECT_EQ(bar.position(), 2);
    wheel(-240);
    EXPECT_EQ(bar.position(), 0);
    EXPECT_EQ(spy.count(), 3);
}

// Narrowing the range moves the position inside it without a change event, so a form that
// sets its ranges before connecting nothing sends nothing.
TEST(TrackBarTest, RangeChangeClampsQuietly) {
    TrackBar bar;
    bar.setRange(0, 100);
    bar.setPosition(80);
    QSignalSpy spy(&bar, &TrackBar::changed);
    bar.setRange(0, 50);
    EXPECT_EQ(bar.position(), 50);
    EXPECT_EQ(spy.count(), 0);
}
