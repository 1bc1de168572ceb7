/*
 * Tests how the phase plot control turns Qt mouse input into its own down, move and up signals.
 * When built-in mouse operations are switched on, the same input also becomes pans, symmetric
 * zooms, rubber-band limits and a coordinate readout. The fixture grabs an editor-configured plot
 * once, then appends every signal to events in arrival order, so tests can check the order of
 * signals and the plot limits afterwards. The limits start at 966..3940 on x and -18..18 on y as
 * editorPlot sets them, which is why the tests compare against those literal numbers.
 */
#include "PlotTestUtil.h"

#include "display/LMyFFTDrawPhase.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace PlotTest;

// One recorded signal. Moves carry no button, so their button is stored as -1.
struct MouseRecord {
    std::string what;
    int button;
    TShiftState shift;
    int x, y;
};

class PlotMouse : public ::testing::Test {
protected:
    // The plot is grabbed once before any input, so every test acts on a control already painted
    // at its set size. The lambdas capture this, and the plot is a member of the same fixture, so
    // the connections cannot outlive the vector they append to.
    void SetUp() override {
        render(*plot);
        QObject::connect(plot.get(), &LMyFFTDrawPhase::OnMouseDown,
                         [this](TMouseButton b, TShiftState s, int x, int y) {
                             // The TMouseButton is kept as an int so it can be compared with
                             // mbLeft directly.
                             events.push_back({"down", b, s, x, y});
                         });
        QObject::connect(plot.get(), &LMyFFTDrawPhase::OnMouseMove,
                         [this](TShiftState s, int x, int y) {
                             events.push_back({"move", -1, s, x, y});
                         });
        QObject::connect(plot.get(), &LMyFFTDrawPhase::OnMouseUp,
                         [this](TMouseButton b, TShiftState s, int x, int y) {
                             events.push_back({"up", b, s, x, y});
                         });
    }
    // A move without a button, as the system delivers it to a tracking control.
    void hover(QPoint pos) {
        // The global position is derived with mapToGlobal so both coordinates in the event agree.
        // sendEvent delivers synchronously, so the signal is already recorded when hover returns.
        QMouseEvent e(QEvent::MouseMove, pos, plot->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(plot.get(), &e);
    }
    // Built when the fixture is constructed, before SetUp runs, so SetUp can already render and
    // connect it.
    std::unique_ptr<LMyFFTDrawPhase> plot = editorPlot();
    std::vector<MouseRecord> events;
};

// Built-in operations are left off here, unlike the tests below. A Ctrl+left press must report
// both Ctrl and Left in its shift state. A move during the drag keeps Left. A hover move reports
// an empty state.
TEST_F(PlotMouse, PlainEventsCarryButtonShiftAndControlPixels) {
    QTest::mousePress(plot.get(), Qt::LeftButton, Qt::ControlModifier, QPoint(100, 80));
    QTest::mouseMove(plot.get(), QPoint(120, 90));
    QTest::mouseRelease(plot.get(), Qt::LeftButton, Qt::ControlModifier, QPoint(120, 90));
    hover(QPoint(130, 95));
    // Exactly one signal per input: down, the single QTest move, up, and the hover move.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].what, "down");
    EXPECT_EQ(events[0].button, mbLeft);
    EXPECT_EQ(events[0].shift, Shift::Ctrl | Shift::Left);
    EXPECT_EQ(events[0].x, 100);
    EXPECT_EQ(events[0].y, 80);
    EXPECT_EQ(events[1].what, "move");
    EXPECT_EQ(events[1].shift & Shift::Left, Shift::Left);
    EXPECT_EQ(events[2].what, "up");
    EXPECT_EQ(events[3].what, "move") << "moves without a button reach the editors";
    EXPECT_EQ(events[3].shift, 0u);
    // Without the built-in operations the limits never move.
    EXPECT_EQ(plot->XMin(), 966);
    EXPECT_EQ(plot->YMax(), 18);
}

TEST_F(PlotMouse, DragPansAllFourLimits) {
    plot->SetBuiltInMouseOperations(true);
    // With the editor limits, xSpan is 3940 - 966 = 2974 and ySpan is 36.
    const double xSpan = plot->XMax() - plot->XMin(), ySpan = plot->YMax() - plot->YMin();
    const int w = plot->GetPlotWidth(), h = plot->GetPlotHeight();
    QTest::mousePress(plot.get(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    QTest::mouseMove(plot.get(), QPoint(250, 120));
    QTest::mouseRelease(plot.get(), Qt::LeftButton, Qt::NoModifier, QPoint(250, 120));
    // A drag 50 pixels right shifts both x limits left by 50 pixels' worth of data. Screen y grows
    // downward, so a drag 20 pixels down raises both y limits by 20 pixels' worth.
    EXPECT_NEAR(plot->XMin(), 966 - 50 * xSpan / w, 1e-9);
    EXPECT_NEAR(plot->XMax(), 3940 - 50 * xSpan / w, 1e-9);
    EXPECT_NEAR(plot->YMin(), -18 + 20 * ySpan / h, 1e-9);
    EXPECT_NEAR(plot->YMax(), 18 + 20 * ySpan / h, 1e-9);
    // The plain down signal still fires when the built-in pan handles the same press, and it comes
    // first.
    EXPECT_EQ(events.front().what, "down") << "the plain event is raised first";
}

TEST_F(PlotMouse, AltDragZoomsSymmetrically) {
    plot->SetBuiltInMouseOperations(true);
    QTest::mousePress(plot.get(), Qt::LeftButton, Qt::AltModifier, QPoint(200, 100));
    QTest::mouseMove(plot.get(), QPoint(260, 100));
    QTest::mouseRelease(plot.get(), Qt::LeftButton, Qt::AltModifier, QPoint(260, 100));
    // A drag 60 pixels right narrows the x range but keeps its centre at (966 + 3940) / 2 = 2453.
    // The drag is purely horizontal and the y limits stay as set.
    EXPECT_NEAR((plot->XMin() + plot->XMax()) / 2, (966 + 3940) / 2.0, 1e-9);
    EXPECT_LT(plot->XMax() - plot->XMin(), 3940 - 966);
    EXPECT_EQ(plot->YMax(), 18);

    // A drag that would close the range is not taken.
    QTest::mousePress(plot.get(), Qt::LeftButton, Qt::AltModifier, QPoint(10, 100));
    // A drag of about 5000 pixels would shrink the range past zero. The test only requires that
    // the minimum stays below the maximum afterwards.
    QTest::mouseMove(plot.get(), QPoint(5000, 100));
    QTest::mouseRelease(plot.get(), Qt::LeftButton, Qt::AltModifier, QPoint(5000, 100));
    EXPECT_LT(plot->XMin(), plot->XMax());
}

TEST_F(PlotMouse, CtrlDragRubberBandBecomesTheNewLimits) {
    plot->SetBuiltInMouseOperations(true);
    // Points are built in control pixels from the page rectangle, because PlotX and PlotY take
    // control pixels, not page pixels.
    const QRect page = plot->PlotPageRect();
    const QPoint a(page.left() + 100, page.top() + 40), b(page.left() + 300, page.top() + 200);
    const double x0 = plot->PlotX(a.x()), x1 = plot->PlotX(b.x());
    const double yTop = plot->PlotY(a.y()), yBottom = plot->PlotY(b.y());
    // Dragged from the bottom right to the top left: the limits come out the right way round.
    QTest::mousePress(plot.get(), Qt::LeftButton, Qt::ControlModifier, b);
    QTest::mouseMove(plot.get(), a);
    QTest::mouseRelease(plot.get(), Qt::LeftButton, Qt::ControlModifier, a);
    EXPECT_NEAR(plot->XMin(), x0, 1e-9);
    EXPECT_NEAR(plot->XMax(), x1, 1e-9);
    // b has the larger screen y and so the smaller value; it must become YMin even though the drag
    // started there.
    EXPECT_NEAR(plot->YMin(), yBottom, 1e-9);
    EXPECT_NEAR(plot->YMax(), yTop, 1e-9);
}

TEST_F(PlotMouse, HoverUpdatesTheReadout) {
    plot->SetBuiltInMouseOperations(true);
    const QRect page = plot->PlotPageRect();
    // The page centre should read back as mid-range x 2453 and 0 on y. The tolerances of 10 and
    // 0.2 absorb pixel rounding.
    hover(QPoint(page.left() + page.width() / 2, page.top() + page.height() / 2));
    EXPECT_NEAR(plot->MouseX(), (966 + 3940) / 2.0, 10);
    EXPECT_NEAR(plot->MouseY(), 0.0, 0.2);
}

TEST_F(PlotMouse, MouseControlOffLeavesTheLimits) {
    plot->SetBuiltInMouseOperations(true);
    // Clearing MouseControl must stop pan, drag and double-click from changing the limits, even
    // with built-in operations on.
    plot->MouseControl = false;
    QTest::mousePress(plot.get(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    QTest::mouseMove(plot.get(), QPoint(250, 120));
    QTest::mouseRelease(plot.get(), Qt::LeftButton, Qt::NoModifier, QPoint(250, 120));
    QTest::mouseDClick(plot.get(), Qt::LeftButton, Qt::NoModifier, QPoint(250, 120));
    EXPECT_EQ(plot->XMin(), 966);
    EXPECT_EQ(plot->YMin(), -18);
}

} // namespace
