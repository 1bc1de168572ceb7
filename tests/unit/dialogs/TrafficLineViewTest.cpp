// The traffic monitor's list as the user sees it. The list shows new lines once per display
// frame and moves the rows already on screen instead of painting them again, so what is on
// the screen (the window's backing store) is compared with a full paint of the list.
#include "dialogs/TrafficLineView.h"
#include "dialogs/TfmHidData.h"
#include "tests/NoServices.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 5000;

class TrafficLineViewTest : public ::testing::Test {
protected:
    TrafficLineView& view() { return *monitor_.hbHidData; }

    // The list's area as the screen shows it.
    QImage onScreen() {
        QWidget* vp = view().viewport();
        const QPoint at = vp->mapTo(vp->window(), QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(vp->window()->winId(), at.x(), at.y(), vp->width(), vp->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // The list's area painted afresh from the lines.
    QImage painted() {
        return view().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    int lastRow() const { return monitor_.hbHidData->model()->rowCount() - 1; }
    // True once the newest line is the list's last fully shown row and the screen shows
    // what a full paint shows.
    bool settled() {
        QCoreApplication::processEvents();
        const QModelIndex newest = view().model()->index(lastRow(), 0);
        const QRect r = view().visualRect(newest);
        const bool newestAtBottom = r.bottom() < view().viewport()->height() &&
                                    r.bottom() + r.height() >= view().viewport()->height();
        return newestAtBottom && onScreen() == painted();
    }

    TfmHidData monitor_{NoServices::dialog()};
};

// Lines arriving one per turn of the event loop, in bursts and one at a time, scroll the list
// to the newest line; the rows moved on screen and the rows painted make the same picture as
// painting the whole list.
TEST_F(TrafficLineViewTest, ScrolledRowsShowWhatAFullPaintShows) {
    monitor_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&monitor_));
    int line = 0;
    const auto add = [&](int count) {
        for (int i = 0; i < count; ++i) {
            monitor_.AddLine(QString("COM R %1 10 02 01 00 40 ").arg(line++));
            QCoreApplication::processEvents();
        }
    };
    add(view().height() / view().rowHeight() + 5); // more than a screenful
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(); }, WaitMs));

    const struct {
        const char* name;
        int lines;
    } steps[] = {{"one line", 1}, {"three lines", 3}, {"a burst", 40}, {"one more", 1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const int topBefore = view().verticalScrollBar()->value();
        add(step.lines);
        ASSERT_TRUE(QTest::qWaitFor([&] { return settled(); }, WaitMs));
        EXPECT_EQ(view().verticalScrollBar()->value(), topBefore + step.lines);
        EXPECT_EQ(view().currentIndex().row(), lastRow()) << "the newest line is selected";
    }
}

} // namespace
