#include "dialogs/TfmRs232Code.h"
#include "dialogs/TfmRs232CodeEnglish.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <set>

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

// The text and all ten pictures follow the centring rule.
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
        for (int i = 1; i <= Rs232HelpWindow::PictureCount; ++i)
            EXPECT_EQ(w.AdvOfficeImage(i)->x(), c.left) << "picture " << i;
    }
}

// Keys scroll the view: pages by the window's height, arrows by 30 pixels; Escape closes the
// window; other keys nothing.
TEST(Rs232HelpWindowTest, KeysScrollTheView) {
    const struct {
        const char* name;
        int width;
        int startV;
        int startH;
        Qt::Key key;
        int endV;
        int endH;
        bool closes = false;
    } cases[] = {
        {"page down by the height", 755, 0, 0, Qt::Key_PageDown, 666, 0},
        {"page up by the height", 755, 700, 0, Qt::Key_PageUp, 34, 0},
        {"page up stops at the top", 755, 300, 0, Qt::Key_PageUp, 0, 0},
        {"down", 755, 100, 0, Qt::Key_Down, 130, 0},
        {"up", 755, 100, 0, Qt::Key_Up, 70, 0},
        {"right", 500, 0, 0, Qt::Key_Right, 0, 30},
        {"left", 500, 0, 90, Qt::Key_Left, 0, 60},
        {"other key", 755, 100, 0, Qt::Key_Space, 100, 0},
        {"escape closes, as in every dialog, and scrolls nothing", 755, 100, 0, Qt::Key_Escape, 100,
         0, true},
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
        EXPECT_EQ(w.isVisible(), !c.closes);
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

// The help window opens centred on the screen like the other windows, wherever it was left.
TEST(Rs232HelpWindowTest, OpensCentredOnTheScreen) {
    TfmRs232CodeEnglish w;
    for (const QPoint left : {QPoint(0, 0), QPoint(37, 15)}) {
        SCOPED_TRACE(left.x());
        w.move(left);
        w.show();
        QApplication::processEvents();
        const QRect area = w.screen()->availableGeometry();
        const QRect frame = w.frameGeometry();
        EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1);
        if (frame.height() <= area.height())
            EXPECT_LE(std::abs(frame.center().y() - area.center().y()), 1);
        else
            EXPECT_EQ(frame.top(), area.top()) << "the title bar stays on the screen";
        w.close();
    }
}

namespace {

struct ColourRun {
    int top;
    int length;
    QRgb colour;
};

// The runs of equal colour down one pixel column of an image, from y0 to y1 (exclusive).
std::vector<ColourRun> columnRuns(const QImage& image, int x, int y0, int y1) {
    std::vector<ColourRun> runs;
    for (int y = y0; y < y1; ++y) {
        const QRgb c = image.pixel(x, y);
        if (runs.empty() || runs.back().colour != c)
            runs.push_back({y, 1, c});
        else
            ++runs.back().length;
    }
    return runs;
}

} // namespace

// A user saw double rules between some rows of the code tables and breaks in the section bar
// beside them. On the rendered text: every rule is one pixel, never beside another thin line,
// and the bar runs unbroken over all ten panels.
TEST(Rs232HelpWindowTest, RulesAndTheSectionBarAreDrawnOncePerBoundary) {
    constexpr int ThinRun = 4; // px: shorter runs are lines, longer ones fills and panels
    TfmRs232Code zh;
    TfmRs232CodeEnglish en;
    for (Rs232HelpWindow* w :
         {static_cast<Rs232HelpWindow*>(&zh), static_cast<Rs232HelpWindow*>(&en)}) {
        for (const int width : {755, 1000}) {
            SCOPED_TRACE(w->objectName().toStdString() + " " + std::to_string(width));
            w->show();
            resizeShown(*w, width, 666);
            const QImage page = w->scrollArea->widget()->grab().toImage();
            EXPECT_GE(w->RTFLabel->height(),
                      w->RTFLabel->heightForWidth(Rs232HelpWindow::ContentWidth))
                << "the whole text shows";

            // Just inside the tables' right border (the text's right margin is 10 px, the
            // border 1 px, then the cell padding): only the row rules and headers cross it.
            const int ruleX = w->RTFLabel->x() + Rs232HelpWindow::ContentWidth - 10 - 4;
            const auto runs = columnRuns(page, ruleX, 0, page.height());
            // Fills (page, panels, headers) have long runs; a thin run of another colour is a line.
            std::set<QRgb> fills;
            for (const ColourRun& r : runs)
                if (r.length >= ThinRun) fills.insert(r.colour);
            int rules = 0;
            int lastRuleEnd = -ThinRun;
            for (const ColourRun& r : runs) {
                if (r.length >= ThinRun || fills.count(r.colour)) continue;
                ++rules;
                EXPECT_EQ(r.length, 1) << "a rule two pixels thick at y " << r.top;
                EXPECT_GE(r.top - lastRuleEnd, ThinRun) << "a double rule at y " << r.top;
                lastRuleEnd = r.top + r.length;
            }
            EXPECT_GE(rules, 50) << "the column crosses both tables' rows";

            QLabel* first = w->AdvOfficeImage(1);
            QLabel* last = w->AdvOfficeImage(Rs232HelpWindow::PictureCount);
            const auto bar =
                columnRuns(page, first->x() + 1, first->y(), last->geometry().bottom() + 1);
            ASSERT_FALSE(bar.empty());
            EXPECT_EQ(bar.size(), 1u) << "the section bar breaks at y " << bar.back().top;
            EXPECT_LT(qGray(bar.front().colour), 128) << "the bar is drawn";
        }
    }
}

// The pale panels behind the text, on the render: a user found the last ten rows of the replies
// table on white (the panels ended inside it) and the panels' right edge stepping by 2 px
// where two of them met. Every row from the first panel's top to the last table's bottom rule
// is panel-coloured beside the section bar, and the panels end at one right edge.
TEST(Rs232HelpWindowTest, PanelsReachBelowTheLastTableWithOneRightEdge) {
    TfmRs232Code zh;
    TfmRs232CodeEnglish en;
    for (Rs232HelpWindow* w :
         {static_cast<Rs232HelpWindow*>(&zh), static_cast<Rs232HelpWindow*>(&en)}) {
        for (const int width : {755, 1000}) {
            SCOPED_TRACE(w->objectName().toStdString() + " " + std::to_string(width));
            w->show();
            resizeShown(*w, width, 666);
            const QImage page = w->scrollArea->widget()->grab().toImage();
            const QRgb white = QColor(Qt::white).rgb();
            const int left = w->RTFLabel->x();
            const int top = w->AdvOfficeImage(1)->y();
            const QRgb panel = page.pixel(left + 8, top + 2); // right of the section bar
            ASSERT_NE(panel, white);

            // The last table's bottom rule: the lowest mark in a column just inside the tables'
            // right border (the text's right margin is 10 px, the border 1 px).
            const int ruleX = left + Rs232HelpWindow::ContentWidth - 10 - 4;
            int lastRule = -1;
            for (int y = 0; y < page.height(); ++y)
                if (page.pixel(ruleX, y) != white && page.pixel(ruleX, y) != panel) lastRule = y;
            ASSERT_GT(lastRule, top);

            const int rightX = left + Rs232HelpWindow::ContentWidth - 1;
            int uncovered = 0;
            int steps = 0;
            for (int y = top; y <= lastRule + 1; ++y) {
                if (page.pixel(left + 8, y) != panel) ++uncovered;
                if (page.pixel(rightX, y) != panel || page.pixel(rightX + 1, y) == panel) ++steps;
            }
            EXPECT_EQ(uncovered, 0)
                << "rows beside the text without their panel, down to y " << lastRule;
            EXPECT_EQ(steps, 0) << "rows whose panel does not end at x " << rightX;
        }
    }
}
