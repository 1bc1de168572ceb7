// The compressor and gate windows on the window services fake: their controls, what they
// draw, and that refused or unchanged texts ask for nothing. What the main window's setters
// make of an edit is in tests/unit/app/DynamicsSettersTest.cpp.
#include "tests/unit/editors/dynamics/DynamicsFixture.h"

#include "editors/dynamics/DynamicsCurve.h"
#include "platform/UpDown.h"
#include "tests/FakeWindowServices.h"
#include "tests/unit/dialogs/DialogTestSupport.h"

#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The windows' services, their model and the recorded frames on the window services fake.
struct FakeHost {
    EditorServices& services() { return services_; }
    LUnitControl& model() { return *services_.model; }
    void setBulk(bool on) { services_.sink.bulk = on; }
    void clearSent() {
        services_.sink.sent.clear();
        services_.calls.clear();
    }
    // Nothing sent and no service asked for.
    bool quiet() const { return services_.sink.sent.empty() && services_.calls.empty(); }
    FakeWindowServices services_;
};

// The windows on the window services fake.
class DynamicsFixture : public DynamicsFixtureOn<FakeHost> {};

} // namespace

TEST_F(DynamicsFixture, CompressorRefusedAndUnchangedTextsSendNothing) {
    loadUnderBulk(c1); // factory: +20 dB, ratio 1.0, knee 0, attack 50, release 500
    const struct {
        int box;
        const char* typed;
        const char* shown;
    } cases[] = {
        {CP::Threshold, "20", "+20.0dB"},
        {CP::Threshold, "1.2.3", "+20.0dB"},
        {CP::Threshold, "20 dB", "+20.0dB"},
        {CP::Attack, " 50", "50"},
        {CP::Attack, "50", "50"},
        {CP::Knee, "abc", "0"},
        {CP::Ratio, "4.", "1.0"},
        {CP::Release, "", "500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        clearSent();
        type(c1, c.box, c.typed);
        EXPECT_TRUE(quiet());
        EXPECT_EQ(text(c1, c.box), c.shown);
        EXPECT_EQ(c1.box(c.box)->cursorPosition(), text(c1, c.box).size()) << "caret at the end";
    }
    clearSent();
    type(c1, CP::Ratio, "15:3"); // passes the tests, is no number: kept as typed
    EXPECT_TRUE(quiet());
    EXPECT_EQ(text(c1, CP::Ratio), "15:3");
}

TEST_F(DynamicsFixture, TimeBoxesTakeDigitKeystrokesOnly) {
    EditBox* attack = c1.box(CP::Attack);
    attack->clear();
    QTest::keyClicks(attack, "1a.2 3");
    EXPECT_EQ(attack->text(), "123");
    EditBox* hold = gA.box(GP::Hold);
    hold->clear();
    QTest::keyClicks(hold, "1.5");
    EXPECT_EQ(hold->text(), "1.5") << "the hold box takes any keystroke";
    clearSent();
    QTest::keyClick(attack, Qt::Key_A); // no commit on other keys
    EXPECT_TRUE(quiet());
}

TEST_F(DynamicsFixture, NoCopiesOfTheControlTable) {
    for (DynamicsEditorWindow* w :
         std::initializer_list<DynamicsEditorWindow*>{&c1, &c2, &gA, &gB}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_NE(w->bar(0), nullptr);
        EXPECT_TRUE(w->bar(0)->isVisibleTo(w));
        EXPECT_FALSE(w->bar(1)->isVisibleTo(w)) << "time bars are hidden";
        EXPECT_EQ(w->spin(1)->minimum(), -5000);
        EXPECT_EQ(w->plot()->channelCount(), 2);
    }
    EXPECT_NE(c1.findChild<QWidget*>("lbHeadUnit"), nullptr);
    EXPECT_EQ(c2.findChild<QWidget*>("lbHeadUnit"), nullptr);
    EXPECT_EQ(gA.findChild<QWidget*>("pbLimit"), nullptr);
    EXPECT_NE(gB.findChild<QWidget*>("pbLimit"), nullptr);
}

TEST_F(DynamicsFixture, LeavingABoxCommitsAndRatioOrKneeRedrawTheCurve) {
    loadUnderBulk(c1);                       // +20 dB, ratio 1.0, knee 0
    c1.bar(CP::Threshold)->setPosition(-20); // -10 dB
    c1.show();
    c1.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&c1));
    EditBox* knee = c1.box(CP::Knee);
    knee->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return knee->hasFocus(); }, 1000));
    knee->setText("4");
    clearSent();
    QTest::keyClick(knee, Qt::Key_Tab);
    EXPECT_EQ(services_.calls,
              (std::vector<std::string>{"SetCompParam 2 " + std::to_string(int(CP::Knee)) + " 4",
                                        "MarkLinkedComp 2"}))
        << "leaving by Tab commits";
    expectPoints(c1.plot(), 0, {{20, 20}, {-6, -6}, {-14, -14}, {-100, -100}});
    c1.spin(CP::Ratio)->stepUp(); // 1.1 : 1
    const auto expected = DynamicsCurve::compressorCurve(-20, 4, 1);
    expectPoints(c1.plot(), 0,
                 {{expected.curve[0].x, expected.curve[0].y},
                  {expected.curve[1].x, expected.curve[1].y},
                  {-14, -14},
                  {-100, -100}});
    type(c1, CP::Ratio, "25");
    EXPECT_EQ(text(c1, CP::Ratio), "Limit");
    expectPoints(c1.plot(), 0, {{20, -10}, {-6, -10}, {-14, -14}, {-100, -100}});
    c1.hide();
}

namespace {
// Whether a box shows its whole text: the line edit keeps 2 px free on each side, and a
// text wider than the rest is scrolled, its ends cut.
bool showsWholeText(const QLineEdit& box) {
    constexpr int SideMargin = 2; // px
    const int room = box.contentsRect().marginsRemoved(box.textMargins()).width() - 2 * SideMargin;
    return box.fontMetrics().horizontalAdvance(box.text()) <= room;
}

// The columns of a plot's X scale row that hold ink (light label pixels), as drawn.
std::vector<bool> scaleInk(XYPlot& plot) {
    const QImage image = plot.grab().toImage();
    const int top = int(plot.toWidget({plot.xMin(), plot.yMin()}).y()) + 2;
    std::vector<bool> ink(std::size_t(image.width()), false);
    for (int x = 0; x < image.width(); ++x)
        for (int y = top; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) > 128) ink[std::size_t(x)] = true;
    return ink;
}
// The run of inked columns around column at; gaps of up to 3 columns (between glyphs) are
// bridged.
std::pair<int, int> inkRun(const std::vector<bool>& ink, int at) {
    auto inked = [&](int x) { return x >= 0 && x < int(ink.size()) && ink[std::size_t(x)]; };
    auto more = [&](int x, int step) {
        return inked(x + step) || inked(x + 2 * step) || inked(x + 3 * step);
    };
    int left = at, right = at;
    while (more(left, -1))
        --left;
    while (more(right, 1))
        ++right;
    return {left, right};
}
} // namespace

// The threshold boxes show their whole text, "+20.0dB" with its sign, at their fixed place and
// size, and the plots' last scale label ("20.0") is whole, centred on the axis's end.
TEST_F(DynamicsFixture, ThresholdBoxesAndPlotScalesShowTheirTextsWhole) {
    const struct {
        const char* name;
        DynamicsEditorWindow* window;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"compressor top", &c1, "+20", "+20.0dB"},
        {"compressor bottom", &c1, "-90", "-90.0dB"},
        {"gate bottom", &gA, "-90", "-90.0dB"},
        {"gate top", &gA, "0", "+0.0dB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.window->show();
        type(*c.window, 0, c.typed);
        EditBox* box = c.window->box(0);
        EXPECT_EQ(box->text(), c.shown);
        EXPECT_EQ(box->geometry(), QRect(32, 12, 48, 14)) << "the box keeps its place and size";
        EXPECT_TRUE(showsWholeText(*box));

        // The last label is centred on the axis's right end: its ink reaches as far right of
        // the end as left of it, and stops short of the edge.
        XYPlot& plot = *c.window->plot();
        const std::vector<bool> ink = scaleInk(plot);
        const int end = int(plot.toWidget({plot.xMin() + plot.xSpan(), plot.yMin()}).x());
        const auto [left, right] = inkRun(ink, end);
        EXPECT_LT(right, int(ink.size()) - 1) << "the label ends before the edge";
        EXPECT_NEAR(right - end, end - left, 2) << "the label is whole, centred on the end";
        c.window->hide();
    }
}
