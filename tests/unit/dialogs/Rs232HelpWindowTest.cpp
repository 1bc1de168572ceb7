#include "dialogs/TfmRs232Code.h"
#include "dialogs/TfmRs232CodeEnglish.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

void resizeShown(QWidget& w, int width, int height) {
    w.resize(width, height);
    QApplication::processEvents();
}

void wheel(Rs232HelpWindow& w, int delta) {
    QWidget* vp = w.scrollArea->viewport();
    QWheelEvent ev(QPointF(20, 20), vp->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, delta),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp, &ev);
}

} // namespace

TEST(Rs232HelpWindowTest, CaptionsAndNames) {
    TfmRs232Code zh;
    TfmRs232CodeEnglish en;
    EXPECT_EQ(zh.objectName(), "fmRs232Code");
    EXPECT_EQ(en.objectName(), "fmRs232CodeEnglish");
    EXPECT_EQ(zh.windowTitle(), QString::fromUtf8("232通讯协议控制代码"));
    EXPECT_EQ(en.windowTitle(), "RS232 Protocal Code");
    EXPECT_EQ(en.size(), QSize(755, 666));
    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(en.AdvOfficeImage(i), en.findChild<QLabel*>(QString("AdvOfficeImage%1").arg(i)));
        EXPECT_EQ(en.AdvOfficeImage(i)->width(), 630);
    }
    EXPECT_EQ(en.RTFLabel->width(), 630);
    EXPECT_EQ(en.RTFLabel->y(), 24);
    EXPECT_GE(en.RTFLabel->height(), 1400);
}

// The text and pictures 1..8 follow the centring rule; pictures 9 and 10 keep left 50.
TEST(Rs232HelpWindowTest, LayoutFollowsTheWindowWidth) {
    const struct {
        int width;
        int left;
    } cases[] = {{1000, 175}, {700, 50}, {749, 50}, {750, 50}, {752, 51}, {1200, 275}};
    TfmRs232CodeEnglish w;
    w.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        resizeShown(w, c.width, 666);
        ASSERT_EQ(w.width(), c.width);
        EXPECT_EQ(Rs232HelpWindow::contentLeft(c.width), c.left);
        EXPECT_EQ(w.RTFLabel->x(), c.left);
        for (int i = 1; i <= 8; ++i)
            EXPECT_EQ(w.AdvOfficeImage(i)->x(), c.left) << "picture " << i;
        EXPECT_EQ(w.AdvOfficeImage(9)->x(), 50);
        EXPECT_EQ(w.AdvOfficeImage(10)->x(), 50);
    }
}

// Keys scroll the view: pages by the window's height, arrows by 30 pixels; other keys nothing.
TEST(Rs232HelpWindowTest, KeysScrollTheView) {
    const struct {
        const char* name;
        int width;
        int startV;
        int startH;
        Qt::Key key;
        int endV;
        int endH;
    } cases[] = {
        {"page down by the height", 755, 0, 0, Qt::Key_PageDown, 666, 0},
        {"page up by the height", 755, 700, 0, Qt::Key_PageUp, 34, 0},
        {"page up stops at the top", 755, 300, 0, Qt::Key_PageUp, 0, 0},
        {"down", 755, 100, 0, Qt::Key_Down, 130, 0},
        {"up", 755, 100, 0, Qt::Key_Up, 70, 0},
        {"right", 500, 0, 0, Qt::Key_Right, 0, 30},
        {"left", 500, 0, 90, Qt::Key_Left, 0, 60},
        {"other key", 755, 100, 0, Qt::Key_Space, 100, 0},
        {"escape does nothing", 755, 100, 0, Qt::Key_Escape, 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfmRs232CodeEnglish w;
        w.show();
        resizeShown(w, c.width, 666);
        ASSERT_EQ(w.height(), 666);
        w.scrollArea->verticalScrollBar()->setValue(c.startV);
        w.scrollArea->horizontalScrollBar()->setValue(c.startH);
        ASSERT_EQ(w.verticalPosition(), c.startV);
        ASSERT_EQ(w.horizontalPosition(), c.startH);
        QTest::keyClick(&w, c.key);
        EXPECT_EQ(w.verticalPosition(), c.endV);
        EXPECT_EQ(w.horizontalPosition(), c.endH);
        EXPECT_TRUE(w.isVisible());
    }
}

TEST(Rs232HelpWindowTest, WheelScrollsThirtyPixelsPerNotch) {
    TfmRs232Code w;
    w.show();
    w.scrollArea->verticalScrollBar()->setValue(100);
    wheel(w, 120);
    EXPECT_EQ(w.verticalPosition(), 70);
    wheel(w, -120);
    wheel(w, -120);
    EXPECT_EQ(w.verticalPosition(), 130);
    wheel(w, -60);
    EXPECT_EQ(w.verticalPosition(), 130) << "half a notch waits for the other half";
    wheel(w, -60);
    EXPECT_EQ(w.verticalPosition(), 160);
}

// Closing a maximised window brings the next showing back to 755 x 666, normal state.
TEST(Rs232HelpWindowTest, CloseRestoresTheNormalSize) {
    TfmRs232CodeEnglish w;
    w.show();
    w.showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(w.isMaximized());
    w.close();
    EXPECT_FALSE(w.isVisible());
    w.show();
    QApplication::processEvents();
    EXPECT_FALSE(w.isMaximized());
    EXPECT_EQ(w.windowState(), Qt::WindowNoState);
    EXPECT_EQ(w.size(), QSize(755, 666));

    resizeShown(w, 900, 500);
    w.reject();
    w.show();
    EXPECT_EQ(w.size(), QSize(755, 666));
}
