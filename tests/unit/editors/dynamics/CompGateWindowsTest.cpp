// The compressor and gate windows. On the window services fake: their controls, what they
// draw, and that refused or unchanged texts ask for nothing. On a recording main window: what
// the main window's setters make of an edit (one frame of the whole record, stored into the
// link group) and its marking of the group's windows, which their activation reloads.
#include "tests/unit/dialogs/DialogTestSupport.h"

#include "device/LUnitControl.h"
#include "device/McsCodes.h"
#include "device/McsCommands.h"
#include "editors/dynamics/CompWindow.h"
#include "editors/dynamics/DynamicsCurve.h"
#include "editors/dynamics/DynamicsEntry.h"
#include "editors/dynamics/GateWindow.h"
#include "platform/EditBox.h"
#include "platform/TrackBar.h"
#include "platform/UpDown.h"
#include "platform/XYPlot.h"
#include "tests/FakeWindowServices.h"

#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

BSTM compPayload(int ch, const CompressorRecord& r) {
    CM_MCS_COMP f(1, static_cast<std::uint8_t>(ch), r);
    return f.GetPayload();
}

BSTM gatePayload(int ch, const GateRecord& r) {
    CM_MCS_GATE f(1, static_cast<std::uint8_t>(ch), r);
    return f.GetPayload();
}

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

// The same on a recording main window.
struct MainHost {
    EditorServices& services() { return *guard.main; }
    LUnitControl& model() { return guard.main->model(); }
    void setBulk(bool on) { guard.main->session().SetBulkUpdate(on); }
    void clearSent() { guard.main->sent.clear(); }
    bool quiet() const { return guard.main->sent.empty(); }
    RecordingMain& m() { return *guard.main; }
    std::vector<RecordingMain::Sent> framesOf(std::uint8_t code) { return m().sentWith(code); }
    MainGuard guard;
};

// The eight windows as the main window finds them, for the marking services.
template <class Host> class DynamicsFixtureOn : protected Host, public ::testing::Test {
protected:
    void SetUp() override {
        fmCompOut1 = &c1;
        fmCompOut2 = &c2;
        fmGateInA = &gA;
        fmGateInB = &gB;
    }
    void TearDown() override {
        fmCompOut1 = nullptr;
        fmCompOut2 = nullptr;
        fmGateInA = nullptr;
        fmGateInB = nullptr;
    }
    using Host::model;
    void storeQuietly(int ch, const CompressorRecord& r) {
        this->setBulk(true);
        model().SetCompressor(ch, r);
        this->setBulk(false);
    }
    void storeQuietly(int ch, const GateRecord& r) {
        this->setBulk(true);
        model().SetGate(ch, r);
        this->setBulk(false);
    }
    void loadUnderBulk(EditorWindow& w) {
        this->setBulk(true);
        w.LoadFromModel(&model());
        this->setBulk(false);
    }
    static void type(DynamicsEditorWindow& w, int index, const char* text) {
        EditBox* box = w.box(index);
        box->setText(text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    static QString text(DynamicsEditorWindow& w, int index) { return w.box(index)->text(); }
    static int pos(DynamicsEditorWindow& w, int index) { return w.bar(index)->position(); }
    static void expectPoints(XYPlot* plot, int channel, std::initializer_list<QPointF> expected) {
        const auto& pts = plot->points(channel);
        ASSERT_EQ(pts.size(), expected.size());
        std::size_t i = 0;
        for (QPointF e : expected) {
            EXPECT_NEAR(pts[i].x(), e.x(), 1e-4) << "point " << i;
            EXPECT_NEAR(pts[i].y(), e.y(), 1e-4) << "point " << i;
            ++i;
        }
    }

    TfmCompOut1 c1{model(), this->services()};
    TfmCompOut2 c2{model(), this->services()};
    TfmGateInA gA{model(), this->services()};
    TfmGateInB gB{model(), this->services()};
};

// The windows on the window services fake.
class DynamicsFixture : public DynamicsFixtureOn<FakeHost> {};

// The windows on a recording main window: its setters and its marking of the link group.
class DynamicsMainTest : public DynamicsFixtureOn<MainHost> {};

using CP = CompEditorWindow::Param;
using GP = GateEditorWindow::Param;

} // namespace

TEST_F(DynamicsMainTest, CompressorLoadFillsControlsWithoutSendingAndMarksTheGroup) {
    CompressorRecord r;
    r.threshold = 120; // -30 dB
    r.knee = 12;
    r.ratio = 9;
    r.attack = 49;
    r.release = 999;
    storeQuietly(2, r);
    m().sent.clear();
    loadUnderBulk(c1);
    EXPECT_TRUE(m().sent.empty());
    EXPECT_EQ(text(c1, CP::Threshold), "-30.0dB");
    EXPECT_EQ(text(c1, CP::Ratio), "4.0");
    EXPECT_EQ(text(c1, CP::Knee), "12");
    EXPECT_EQ(text(c1, CP::Attack), " 50");
    EXPECT_EQ(text(c1, CP::Release), "1000");
    EXPECT_EQ(pos(c1, CP::Threshold), -60);
    EXPECT_EQ(pos(c1, CP::Attack), 49);
    expectPoints(c1.plot(), 0, {{20, -17.5}, {-18, -27}, {-42, -42}, {-100, -100}});
    expectPoints(c1.plot(), 1, {{-29.8, -30.4}});
    EXPECT_EQ(c1.RefreshPending, 1) << "moved bars mark the group even under BulkUpdate";
    EXPECT_EQ(c2.RefreshPending, 0) << "not linked";
    EXPECT_EQ(model().GetCompressor(2), r) << "nothing stored";
}

TEST_F(DynamicsMainTest, CompressorEditsSendTheWholeRecordAndMarkTheLinkGroup) {
    loadUnderBulk(c1);
    m().session().SetBulkUpdate(true);
    model().SetLinkMask(2, 0b11); // Out1 leads Out2
    model().SetLinkMask(3, 0);
    m().session().SetBulkUpdate(false);
    struct Step {
        const char* name;
        std::function<void()> act;
        std::function<void(CompressorRecord&)> expect;
        const char* shown; // the edited box afterwards
        int box;
    };
    const Step steps[] = {
        {"slider to the top", [&] { c1.bar(CP::Threshold)->setPosition(1000); },
         [](CompressorRecord& r) { r.threshold = 220; }, "+20.0dB", CP::Threshold},
        {"slider to the bottom", [&] { QTest::keyClick(c1.bar(CP::Threshold), Qt::Key_Home); },
         [](CompressorRecord& r) { r.threshold = 0; }, "-90.0dB", CP::Threshold},
        {"typed threshold", [&] { type(c1, CP::Threshold, "-12.7"); },
         [](CompressorRecord& r) { r.threshold = 155; }, "-12.5dB", CP::Threshold},
        {"typed ratio", [&] { type(c1, CP::Ratio, "1:4"); },
         [](CompressorRecord& r) { r.ratio = 9; }, "4.0", CP::Ratio},
        {"ratio spin up", [&] { c1.spin(CP::Ratio)->stepUp(); },
         [](CompressorRecord& r) { r.ratio = 10; }, "5.0", CP::Ratio},
        {"typed knee", [&] { type(c1, CP::Knee, "6dB"); }, [](CompressorRecord& r) { r.knee = 6; },
         "6", CP::Knee},
        {"attack spin down", [&] { c1.spin(CP::Attack)->stepDown(); },
         [](CompressorRecord& r) { r.attack = 48; }, "49", CP::Attack},
        {"typed release", [&] { type(c1, CP::Release, "0"); },
         [](CompressorRecord& r) { r.release = 9; }, "10", CP::Release},
    };
    CompressorRecord expected = model().GetCompressor(2);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        m().sent.clear();
        c1.RefreshPending = c2.RefreshPending = 0;
        s.act();
        s.expect(expected);
        const auto frames = framesOf(Mcs::COMP);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].payload, compPayload(2, expected));
        EXPECT_EQ(frames[0].queueFlag, 0);
        EXPECT_EQ(model().GetCompressor(2), expected);
        EXPECT_EQ(model().GetCompressor(3), expected) << "stored into the link group";
        EXPECT_EQ(c1.RefreshPending, 1);
        EXPECT_EQ(c2.RefreshPending, 1);
        EXPECT_EQ(text(c1, s.box), s.shown);
    }
}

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

// Found by fuzzing: "1.7" was read as 1.7000000000000002 and selected 2.0 : 1, so leaving
// the box with its text unchanged moved the ratio and sent it.
TEST_F(DynamicsMainTest, EveryRatioTextSelectsItsOwnRatio) {
    loadUnderBulk(c1);
    for (int index = 0; index < DynamicsEntry::LimiterIndex; ++index) {
        const char* shown = DynamicsEntry::RatioText[std::size_t(index)];
        SCOPED_TRACE(shown);
        type(c1, CP::Ratio, shown);
        EXPECT_EQ(pos(c1, CP::Ratio), index);
        EXPECT_EQ(text(c1, CP::Ratio), shown);
        EXPECT_EQ(model().GetCompressor(2).ratio, index);

        m().sent.clear();
        type(c1, CP::Ratio, shown); // committed again, unchanged
        EXPECT_EQ(pos(c1, CP::Ratio), index);
        EXPECT_TRUE(framesOf(Mcs::COMP).empty()) << "an unchanged ratio was sent";
    }
}

TEST_F(DynamicsMainTest, SpinAtTheLimitSendsTheRecordAgainAndKeepsTheValue) {
    CompressorRecord r;
    r.attack = 998;
    storeQuietly(2, r);
    loadUnderBulk(c1);
    m().sent.clear();
    c1.spin(CP::Attack)->stepUp();
    EXPECT_EQ(pos(c1, CP::Attack), 998);
    EXPECT_EQ(text(c1, CP::Attack), "999");
    ASSERT_EQ(framesOf(Mcs::COMP).size(), 1u);
    EXPECT_EQ(c1.Updating, 0);
    // a loaded " 50" becomes "50" after a press up and down
    r.attack = 49;
    storeQuietly(2, r);
    loadUnderBulk(c1);
    EXPECT_EQ(text(c1, CP::Attack), " 50");
    c1.spin(CP::Attack)->stepUp();
    c1.spin(CP::Attack)->stepDown();
    EXPECT_EQ(text(c1, CP::Attack), "50");
}

TEST_F(DynamicsMainTest, ActivationReloadsLinkedEditsAndSendsOncePerChangedField) {
    m().session().SetBulkUpdate(true);
    model().SetLinkMask(0, 0b11); // InA leads InB
    model().SetLinkMask(1, 0);
    m().session().SetBulkUpdate(false);
    loadUnderBulk(gA);
    loadUnderBulk(gB);
    gA.RefreshPending = gB.RefreshPending = 0;
    m().sent.clear();
    gB.bar(GP::Threshold)->setPosition(-40);
    GateRecord expected;
    expected.threshold = 140;
    auto frames = framesOf(Mcs::GATE);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].payload, gatePayload(1, expected));
    EXPECT_EQ(model().GetGate(0), expected);
    EXPECT_EQ(gA.RefreshPending, 1);
    EXPECT_EQ(gB.RefreshPending, 1);

    m().sent.clear();
    gA.FormActivate();
    frames = framesOf(Mcs::GATE);
    ASSERT_EQ(frames.size(), 1u) << "the moved threshold is sent for InA";
    EXPECT_EQ(frames[0].payload, gatePayload(0, expected));
    EXPECT_EQ(text(gA, GP::Threshold), "-20.0dB");
    EXPECT_EQ(gA.RefreshPending, 1) << "marked again by its own reload";
    m().sent.clear();
    gA.FormActivate();
    EXPECT_TRUE(m().sent.empty());
    EXPECT_EQ(gA.RefreshPending, 0);
}

TEST_F(DynamicsMainTest, GateFactoryLoadAndTypedValues) {
    loadUnderBulk(gA);
    EXPECT_EQ(text(gA, GP::Threshold), "-90.0dB");
    EXPECT_EQ(text(gA, GP::Attack), "  1");
    EXPECT_EQ(text(gA, GP::Release), "100");
    EXPECT_EQ(text(gA, GP::Hold), "100");
    expectPoints(gA.plot(), 0, {{20, 20}, {-90, -90}, {-90, -100}});
    expectPoints(gA.plot(), 1, {{-89.8, -90.4}});
    EXPECT_EQ(gA.RefreshPending, 1) << "attack and release moved from their design positions";

    const struct {
        int box;
        const char* typed;
        const char* shown;
        int position;
        bool sends;
    } cases[] = {
        {GP::Threshold, "-12.3", "-12.0dB", -24, true},
        {GP::Threshold, "-12.7", "-12.5dB", -25, true},
        {GP::Threshold, "-95", "-90.0dB", -180, true},
        {GP::Threshold, "-90", "-90.0dB", -180, false},
        {GP::Threshold, "10", "+0.0dB", 0, true},
        {GP::Threshold, "25", "+0.0dB", 0, true},
        {GP::Attack, "1500", "999", 998, true},
        {GP::Attack, "0", "1", 0, true},
        {GP::Release, "5", "10", 9, true},
        {GP::Release, "3500", "3000", 2999, true},
        {GP::Hold, "5", "10", 9, true},
        {GP::Hold, "1200", "999", 998, true},
        {GP::Hold, "50ms", "50", 49, true},
        {GP::Hold, "50MS", "50", 49, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        m().sent.clear();
        type(gA, c.box, c.typed);
        EXPECT_EQ(text(gA, c.box), c.shown);
        EXPECT_EQ(pos(gA, c.box), c.position);
        EXPECT_EQ(framesOf(Mcs::GATE).size(), c.sends ? 1u : 0u);
        if (c.sends && !framesOf(Mcs::GATE).empty()) {
            EXPECT_EQ(framesOf(Mcs::GATE)[0].payload, gatePayload(0, model().GetGate(0)));
        }
    }
    EXPECT_EQ(model().GetGate(0).threshold, 180);
    EXPECT_EQ(model().GetGate(0).hold, 49);
    expectPoints(gA.plot(), 0, {{20, 20}, {0, 0}, {0, -100}});
}

TEST_F(DynamicsMainTest, GateOutOfRangeWordsShowLimitedAndAreStoredOnActivation) {
    GateRecord r;
    r.threshold = 200;
    r.attack = 1200;
    storeQuietly(0, r);
    loadUnderBulk(gA);
    EXPECT_EQ(text(gA, GP::Threshold), "+0.0dB");
    EXPECT_EQ(pos(gA, GP::Attack), 998);
    EXPECT_EQ(text(gA, GP::Attack), "1201");
    EXPECT_EQ(model().GetGate(0), r) << "nothing stored under BulkUpdate";
    m().sent.clear();
    gA.RefreshPending = 1;
    gA.FormActivate();
    EXPECT_EQ(model().GetGate(0).threshold, 180);
    EXPECT_EQ(model().GetGate(0).attack, 998);
    EXPECT_EQ(framesOf(Mcs::GATE).size(), 2u) << "threshold and attack moved";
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

// A review found "+20.0dB" clipped to "·20.0dB" in the threshold boxes and the plots' right
// scale label "20.0" cut by the window's edge.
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
