#include "platform/BitmapButton.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Three buttons in one parent; a and b share a group, c has a group of its own.
struct Group {
    QWidget parent;
    BitmapButton* a = new BitmapButton("A", &parent);
    BitmapButton* b = new BitmapButton("B", &parent);
    BitmapButton* c = new BitmapButton("C", &parent);
    Group(int groupAB, bool allowAllUp, int groupC) {
        for (BitmapButton* x : {a, b, c})
            x->resize(57, 23);
        a->setGroupIndex(groupAB);
        b->setGroupIndex(groupAB);
        c->setGroupIndex(groupC);
        a->setAllowAllUp(allowAllUp);
    }
};

void userClick(BitmapButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
}

} // namespace

// Down set from code runs no click handler, in any group setting, and raises the others of
// its group only.
TEST(BitmapButtonTest, DownFromCodeRunsNoHandler) {
    Group g(1, false, 2);
    QSignalSpy spyA(g.a, &BitmapButton::clicked);
    QSignalSpy spyB(g.b, &BitmapButton::clicked);
    g.c->setDown(true);
    g.a->setDown(true);
    EXPECT_TRUE(g.a->isDown());
    g.b->setDown(true);
    EXPECT_TRUE(g.b->isDown());
    EXPECT_FALSE(g.a->isDown()) << "b going down raises a";
    EXPECT_TRUE(g.c->isDown()) << "another group is left alone";
    EXPECT_EQ(spyA.count() + spyB.count(), 0);
}

struct ClickCase {
    const char* name;
    int group;
    bool allowAllUp;
    bool startDown;
    bool expectedDown;
};

// A user's click: the group rules first, then clicked() once.
TEST(BitmapButtonTest, UserClickFollowsGroupRules) {
    const ClickCase cases[] = {
        {"plain button never stays down", 0, false, false, false},
        {"grouped up goes down", 1, false, false, true},
        {"grouped down stays down without allow-all-up", 1, false, true, true},
        {"toggle down goes up with allow-all-up", 3, true, true, false},
        {"toggle up goes down", 3, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Group g(c.group, c.allowAllUp, 9);
        g.a->setDown(c.startDown);
        QSignalSpy spy(g.a, &BitmapButton::clicked);
        bool downSeenByHandler = !c.expectedDown;
        QObject::connect(g.a, &BitmapButton::clicked, [&] { downSeenByHandler = g.a->isDown(); });
        userClick(g.a);
        EXPECT_EQ(g.a->isDown(), c.expectedDown);
        EXPECT_EQ(spy.count(), 1);
        EXPECT_EQ(downSeenByHandler, c.expectedDown) << "the handler sees the new state";
    }
}

TEST(BitmapButtonTest, UserClickInGroupRaisesTheOthers) {
    Group g(1, false, 1);
    g.a->setDown(true);
    userClick(g.c);
    EXPECT_TRUE(g.c->isDown());
    EXPECT_FALSE(g.a->isDown());
    EXPECT_FALSE(g.b->isDown());
}

// Buttons of another parent with the same group index are a different group.
TEST(BitmapButtonTest, GroupsAreScopedToTheParent) {
    Group g1(1, false, 2);
    Group g2(1, false, 2);
    g1.a->setDown(true);
    g2.a->setDown(true);
    EXPECT_TRUE(g1.a->isDown());
    EXPECT_TRUE(g2.a->isDown());
}

// click() runs the handler only; a press released outside the button is no click;
// a disabled button ignores the mouse.
TEST(BitmapButtonTest, ClickMethodAndCancelledPress) {
    Group g(1, false, 2);
    QSignalSpy spy(g.a, &BitmapButton::clicked);
    g.a->click();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(g.a->isDown()) << "click() leaves the down state alone";

    QTest::mousePress(g.a, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(g.a, Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(g.a->isDown());

    g.a->setEnabled(false);
    userClick(g.a);
    g.a->click();
    EXPECT_EQ(spy.count(), 1);
}

TEST(BitmapButtonTest, SpaceKeyClicksWhenFocused) {
    Group g(3, true, 4);
    QSignalSpy spy(g.a, &BitmapButton::clicked);
    QTest::keyClick(g.a, Qt::Key_Space);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(g.a->isDown());
}
