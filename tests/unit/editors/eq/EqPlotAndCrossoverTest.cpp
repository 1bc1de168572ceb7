// The EQ windows' crossover controls, the mouse on the response plot, the view switch and
// the whole-EQ bypass, against recording window services: what the user's typing, clicks
// and drags hand to the link.
#include "tests/FakeWindowServices.h"
#include "tests/unit/editors/eq/EqWindowControls.h"

#include "device/LUnitControl.h"
#include "display/Converters.h"
#include "display/LMyFFTDrawPhase.h"
#include "display/Plot.h"
#include "display/TMyPEQAllpass.h"
#include "editors/eq/EqWindow.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"
#include "platform/UpDown.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>

namespace {

// A frame as the link was handed it: its code, payload bytes and queue flag.
struct Frame {
    // The command code, byte 5 of the wire frame.
    int code;
    std::vector<int> payload;
    // The sink's queueFlag for this send; every expected frame built below uses 0.
    int queued;
    bool operator==(const Frame&) const = default;
};

// Lets gtest print frames in failure messages as codes and payload bytes.
std::ostream& operator<<(std::ostream& os, const Frame& f) {
    os << "{code " << f.code << " [";
    for (int b : f.payload)
        os << ' ' << b;
    return os << " ] queued " << f.queued << "}";
}

// Each recorded wire string is a run of hex byte tokens parsed with stoi base 16. The code sits at
// index 5, and the payload lies between index 6 and the last three bytes (10 03 xor).
std::vector<Frame> frames(const RecordingSink& sink) {
    std::vector<Frame> out;
    for (const auto& s : sink.sent) {
        std::istringstream in(s.wire);
        std::vector<int> b;
        std::string byte;
        while (in >> byte)
            b.push_back(std::stoi(byte, nullptr, 16));
        // 10 02 00 id len code payload... 10 03 xor
        out.push_back({b[5], std::vector<int>(b.begin() + 6, b.end() - 3), s.queueFlag});
    }
    return out;
}

// Code 50: channel, frequency code low then high byte, type. For example, code 300 is sent as 44,
// 1.
Frame highPass(int ch, int code, int type) {
    return {50, {ch, code & 0xFF, code >> 8, type}, 0};
}
// Code 49, in the same layout as highPass.
Frame lowPass(int ch, int code, int type) {
    return {49, {ch, code & 0xFF, code >> 8, type}, 0};
}
// Code 51: channel, band, gain and frequency as little-endian 16-bit values, then Q, type and
// bypass. For example, gain 240 is sent as 240, 0.
Frame peq(int ch, int band, int gain, int freq, int q, int type, int bypass = 0) {
    return {51, {ch, band, gain & 0xFF, gain >> 8, freq & 0xFF, freq >> 8, q, type, bypass}, 0};
}

// The band a pointer at (x, y) of the plot control drags to, by the plot's geometry: the
// pointer's place on the plot area gives the grid position and the frequency (onto the code
// grid), its height the level, cut to 0.1 dB toward zero and held within +-12 dB.
struct Expected {
    int freq, gain;
};
// The plot's width spans grid positions 966..3940, and Hz = 48000^(grid/4096). The left edge comes
// to about 12.7 Hz and the right to about 31.8 kHz, so both ends clamp to codes 0 and 300.
Expected dragTarget(LMyFFTDrawPhase& plot, int x, int y) {
    const double w = plot.GetPlotWidth(), h = plot.GetPlotHeight();
    const QPoint area = plot.PlotPageRect().topLeft();
    const double grid = 966 + (x - area.x()) / w * (3940 - 966);
    const double hz = std::pow(48000.0, grid / 4096);
    const int freq = std::clamp(Converters::FreqToCode(hz), 0, 300);
    // Height maps 18 dB at the top to -18 dB at the bottom. A level of 3.47 dB gives 120 + 34 =
    // 154, and -0.55 dB gives 120 - 5 = 115.
    const double level = std::clamp(18 - (y - area.y()) / h * 36, -12.0, 12.0);
    return {freq, 120 + static_cast<int>(std::trunc(level * 10))};
}

class EqPlotAndCrossover : public ::testing::Test {
protected:
    // Clears the sink and the call log after loading and showing, so assertions see only what the
    // test's own actions cause. The window must become active, or later clicks and keys would go
    // elsewhere.
    template <class W> std::unique_ptr<W> shown() {
        auto w = std::make_unique<W>(*services.model, services.sink, services);
        w->LoadFromModel(services.model.get());
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        QCoreApplication::processEvents();
        services.sink.sent.clear();
        services.calls.clear();
        return w;
    }
    // Where a marker stands, in pixels of the plot control.
    static QPoint markerAt(EqEditorWindow& w, int slot) {
        // GetBlockPos is taken relative to the plot area, so the area's top-left is added. Band
        // slots start at 0; slot 11 is the low-pass handle in DraggingAHandleSendsItsSide.
        return w.fftDraw()->PlotPageRect().topLeft() + w.fftDraw()->GetBlockPos(slot);
    }

    // Its model may be replaced between cases; the sink outlives every window made here.
    FakeWindowServices services;
};

} // namespace

// Each case gets a fresh model and Out3 window, whose frames carry channel 4. A refused text sends
// nothing and restores the stored text. The click at (8, 3) steps the up-down, and at the top the
// unchanged side is sent anyway. Stepping low from 0 sends code 1, and tabbing out adds no frame.
TEST_F(EqPlotAndCrossover, CrossoverControlsHandTheLinkTheirSide) {
    const struct {
        const char* name;
        std::function<void(QWidget&)> act;
        std::vector<Frame> frames;
        const char* box;
        const char* shown;
    } cases[] = {
        {"typed high-pass frequency",
         [](QWidget& w) { typeInto(w, "edLowFrequency", "1.5k"); },
         {highPass(4, 188, 0)},
         "edLowFrequency",
         "1.52K"},
        {"refused text: the stored value comes back",
         [](QWidget& w) { typeInto(w, "edUpFrequency", "1 kHz"); },
         {},
         "edUpFrequency",
         "20.16K"},
        {"0 is refused",
         [](QWidget& w) { typeInto(w, "edLowFrequency", "0.0"); },
         {},
         "edLowFrequency",
         "19.7"},
        {"a step past the top sends the unchanged side",
         [](QWidget& w) {
             QTest::mouseClick(child<UpDown>(w, "udUpFrequency"), Qt::LeftButton, {}, QPoint(8, 3));
         },
         {lowPass(4, 300, 0)},
         "edUpFrequency",
         "20.16K"},
        {"a spin text below 1 kHz is refused when the box is left",
         [](QWidget& w) {
             QTest::mouseClick(child<UpDown>(w, "udLowFrequency"), Qt::LeftButton, {},
                               QPoint(8, 3));
             child<EditBox>(w, "edLowFrequency")->setFocus();
             QTest::keyClick(child<EditBox>(w, "edLowFrequency"), Qt::Key_Tab);
         },
         {highPass(4, 1, 0)},
         "edLowFrequency",
         "20.1"},
        {"type chosen",
         [](QWidget& w) { QTest::keyClick(child<QComboBox>(w, "cbUpType"), Qt::Key_Down); },
         {lowPass(4, 300, 1)},
         "edUpFrequency",
         "20.16K"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.model = std::make_unique<LUnitControl>(services.sink);
        auto w = shown<TfmPeqOut3>();
        // Set beforehand, so the check below shows a crossover change leaves it set rather than
        // clearing it.
        w->RefreshPending = 1;
        c.act(*w);
        EXPECT_EQ(frames(services.sink), c.frames);
        EXPECT_EQ(child<EditBox>(*w, c.box)->text(), c.shown);
        if (!c.frames.empty()) {
            EXPECT_EQ(services.calls.back(), "MarkLinkedPeqOut 4");
            EXPECT_EQ(w->RefreshPending, 1) << "a crossover change reloads at the next activation";
        }
    }
}

// A wheel event of one notch down (-120) is sent straight to each list; the index must stay 0 and
// no frame may go out.
TEST_F(EqPlotAndCrossover, TheWheelNeverChangesACrossoverType) {
    auto w = shown<TfmPeqInA>();
    for (const char* name : {"cbLowType", "cbUpType"}) {
        auto* list = child<QComboBox>(*w, name);
        QWheelEvent wheel(QPointF(5, 5), list->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list, &wheel);
        EXPECT_EQ(list->currentIndex(), 0) << name;
    }
    EXPECT_TRUE(services.sink.sent.empty());
}

// A band drag sends one frame per handled move with the snapped frequency and the level cut
// to 0.1 dB, above and below 0 dB; a move to the same place and the release send nothing.
TEST_F(EqPlotAndCrossover, DraggingABandSendsEachHandledMove) {
    auto w = shown<TfmPeqOut1>();
    LMyFFTDrawPhase* plot = w->fftDraw();
    // Slot 2 is the third band. Pressing it selects index 2 in cbPeqBand and moves focus to
    // edFocus.
    const QPoint band3 = markerAt(*w, 2);
    QTest::mousePress(plot, Qt::LeftButton, {}, band3);
    EXPECT_EQ(w->DragBlock, 2);
    EXPECT_EQ(child<QComboBox>(*w, "cbPeqBand")->currentIndex(), 2);
    EXPECT_TRUE(child<EditBox>(*w, "edFocus")->hasFocus());

    std::vector<Frame> expected;
    // The second move repeats the first, so expected skips it. The last move lies far up and right
    // of the plot, to check clamping. Q 25 and type 0 are the band's factory values.
    for (const QPoint to : {band3 + QPoint(30, -40), band3 + QPoint(30, -40),
                            band3 + QPoint(-20, 60), band3 + QPoint(500, -400)}) {
        QTest::mouseMove(plot, to);
        const Expected e = dragTarget(*plot, to.x(), to.y());
        if (expected.empty() || expected.back() != peq(2, 2, e.gain, e.freq, 25, 0))
            expected.push_back(peq(2, 2, e.gain, e.freq, 25, 0));
    }
    QTest::mouseRelease(plot, Qt::LeftButton, {}, band3 + QPoint(500, -400));
    EXPECT_EQ(w->DragBlock, -1);
    EXPECT_EQ(frames(services.sink), expected);
    ASSERT_EQ(expected.size(), 3u) << "the repeated position was not handled";
    // payload[2] | payload[3] << 8 reassembles the gain code. Moving up (y -40) lands above 120 (0
    // dB) and moving down lands below it.
    EXPECT_GT(expected[0].payload[2] | expected[0].payload[3] << 8, 120);
    EXPECT_LT(expected[1].payload[2] | expected[1].payload[3] << 8, 120);
    EXPECT_EQ(expected[2], peq(2, 2, 240, 300, 25, 0)) << "held to +12 dB and 20.16 kHz";
    // A band drag leaves RefreshPending at 0, and the model holds the final dragged band.
    EXPECT_EQ(w->RefreshPending, 0);
    EXPECT_EQ(services.model->GetPeqBand(2, 2), (PeqBandRecord{240, 300, 25, 0}));
}

TEST_F(EqPlotAndCrossover, DraggingAHandleSendsItsSide) {
    // The two sides get distinct frequencies and types on channel 6, so the dragged low-pass frame
    // is told apart by code 49 and by keeping type 3.
    CrossoverRecord x;
    x.hpFreq = 100;
    x.hpType = 8;
    x.lpFreq = 250;
    x.lpType = 3;
    services.sink.bulk = true;
    services.model->SetHighPass(6, x);
    services.model->SetLowPass(6, x);
    services.sink.bulk = false;
    auto w = shown<TfmPeqOut5>();
    LMyFFTDrawPhase* plot = w->fftDraw();
    const QPoint lpf = markerAt(*w, 11);
    QTest::mousePress(plot, Qt::LeftButton, {}, lpf);
    EXPECT_EQ(w->DragBlock, 11);
    const QPoint to = lpf + QPoint(-25, 30);
    QTest::mouseMove(plot, to);
    QTest::mouseRelease(plot, Qt::LeftButton, {}, to);
    const Expected e = dragTarget(*plot, to.x(), to.y());
    EXPECT_EQ(frames(services.sink), (std::vector<Frame>{lowPass(6, e.freq, 3)}));
    EXPECT_EQ(services.model->GetCrossover(6).hpFreq, 100) << "the other side stays";
}

// A drag whose release never comes (a modal box took the mouse) must not swallow the next
// band edit.
TEST_F(EqPlotAndCrossover, ADragInterruptedByAModalBoxLeavesTheNextEditWorking) {
    // InB's frames carry channel 1. Sending WindowDeactivate mid-drag stands for the modal box.
    // Typed gain 4 must then send code 160 (120 + 40) for band 0 with its factory 49 and 25.
    auto w = shown<TfmPeqInB>();
    QTest::mousePress(w->fftDraw(), Qt::LeftButton, {}, markerAt(*w, 0));
    ASSERT_EQ(w->DragBlock, 0);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(w.get(), &deactivate);
    typeInto(*w, "edPeqGain", "4");
    EXPECT_EQ(frames(services.sink), (std::vector<Frame>{peq(1, 0, 160, 49, 25, 0)}));

    services.sink.sent.clear();
    QTest::mousePress(w->fftDraw(), Qt::LeftButton, {}, markerAt(*w, 0));
    ASSERT_EQ(w->DragBlock, 0);
    // The next report comes without the button: its release went elsewhere.
    const QPointF at = markerAt(*w, 0) + QPoint(3, 3);
    // A move that reports no button while DragBlock is 0 tells the window the release went
    // elsewhere. The next typed gain 5 must then send code 170.
    QMouseEvent move(QEvent::MouseMove, at, w->fftDraw()->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w->fftDraw(), &move);
    typeInto(*w, "edPeqGain", "5");
    EXPECT_EQ(frames(services.sink), (std::vector<Frame>{peq(1, 0, 170, 49, 25, 0)}));
    // Releases the button so the test leaves no pressed state behind.
    QTest::mouseRelease(w->fftDraw(), Qt::LeftButton, {}, at.toPoint());
}

TEST_F(EqPlotAndCrossover, PressesThatGrabNothing) {
    auto w = shown<TfmPeqOut6>();
    // Slot 3 is a marker, yet the right button must not grab it. The left press at (300, 290) hits
    // empty plot, so its move and release send nothing and the band list stays at 0.
    QTest::mousePress(w->fftDraw(), Qt::RightButton, {}, markerAt(*w, 3));
    EXPECT_EQ(w->DragBlock, -1) << "the right button never grabs";
    QTest::mouseRelease(w->fftDraw(), Qt::RightButton, {}, markerAt(*w, 3));
    QTest::mousePress(w->fftDraw(), Qt::LeftButton, {}, QPoint(300, 290));
    EXPECT_EQ(w->DragBlock, -1) << "nothing there";
    QTest::mouseMove(w->fftDraw(), QPoint(320, 280));
    QTest::mouseRelease(w->fftDraw(), Qt::LeftButton, {}, QPoint(320, 280));
    EXPECT_TRUE(services.sink.sent.empty());
    EXPECT_EQ(child<QComboBox>(*w, "cbPeqBand")->currentIndex(), 0);
}

TEST_F(EqPlotAndCrossover, TheCursorCrossesOverAMarker) {
    auto w = shown<TfmPeqOut2>();
    // Over marker slot 4 the cursor is a cross; over the empty point (300, 290) it is an arrow.
    QTest::mouseMove(w->fftDraw(), markerAt(*w, 4));
    EXPECT_EQ(w->fftDraw()->cursor().shape(), Qt::CrossCursor);
    QTest::mouseMove(w->fftDraw(), QPoint(300, 290));
    EXPECT_EQ(w->fftDraw()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(EqPlotAndCrossover, ViewSwitch) {
    auto w = shown<TfmPeqOut4>();
    LMyFFTDrawPhase* plot = w->fftDraw();
    auto* phase = child<QRadioButton>(*w, "rbShowPhase");
    auto* mag = child<QRadioButton>(*w, "rbShowGain");
    const struct {
        QRadioButton* click;
        int mode, grid;
        const char* label;
        double scale;
    } steps[] = {
        {mag, 0, 11, "dB", 1.0},
        {phase, 1, 7, "°", 10.0},
        {phase, 1, 7, "°", 10.0},
        {mag, 0, 11, "dB", 1.0},
    };
    // Clicking the already-checked button again keeps its mode. The phase view has 7 grid lines, a
    // "°" label and scale 10, and both views keep the y range at ±18.
    for (const auto& s : steps) {
        QTest::mouseClick(s.click, Qt::LeftButton);
        EXPECT_EQ(w->CurvePlot->GetPhaseMode(), s.mode);
        EXPECT_EQ(plot->NumHorzGrid(), s.grid);
        EXPECT_EQ(plot->YLabel(), QString::fromUtf8(s.label));
        EXPECT_EQ(plot->YLabelScale(), s.scale);
        EXPECT_EQ(plot->YMax(), 18);
        EXPECT_EQ(plot->YMin(), -18);
    }
    EXPECT_TRUE(services.sink.sent.empty());
}

// The whole-EQ bypass: the link group's bits in the model, one frame for the own channel,
// sent also during a bulk update; clearing clears the own bit even when the link masks do
// not hold it.
TEST_F(EqPlotAndCrossover, WholeEqBypassOfTheLinkGroup) {
    // Link mask 0b000111 on channel 2 (Out1) covers Out1, Out2 and Out3; the other two masks are
    // emptied. The first click sets the group's bits and sends {2, 1}. The second click, under
    // bulk, still sends {2, 0}.
    services.sink.bulk = true;
    services.model->SetLinkMask(2, 0b000111); // Out1 leads Out2 and Out3
    services.model->SetLinkMask(3, 0);
    services.model->SetLinkMask(4, 0);
    services.sink.bulk = false;
    auto out1 = shown<TfmPeqOut1>();
    auto* button = child<BitmapButton>(*out1, "vrbEqBypass");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(services.model->GetEqBypassMask(2), 0b000111);
    services.sink.bulk = true;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(services.model->GetEqBypassMask(2), 0);
    EXPECT_EQ(frames(services.sink), (std::vector<Frame>{{60, {2, 1}, 0}, {60, {2, 0}, 0}}));
    EXPECT_EQ(services.calls.back(), "MarkLinkedPeqOut 2");

    // Out5 bypassed in the model while its own link mask lacks its bit.
    services.sink.sent.clear();
    services.model->SetLinkMask(6, 0);
    // Bit 4 is Out5's own bit, set here while its link mask is 0, so clearing must not rely on the
    // mask.
    services.model->SetEqBypassMask(6, 1u << 4);
    auto out5 = shown<TfmPeqOut5>();
    QTest::mouseClick(child<BitmapButton>(*out5, "vrbEqBypass"), Qt::LeftButton);
    EXPECT_EQ(services.model->GetEqBypassMask(6), 0) << "the own bit is cleared too";
    EXPECT_EQ(frames(services.sink), (std::vector<Frame>{{60, {6, 0}, 0}}));
}

// The banner is gone again once the EQ is active, also after later paints.
TEST_F(EqPlotAndCrossover, BannerFollowsTheBypass) {
    auto w = shown<TfmPeqInA>();
    // Waits for the curves before each grab, so the images compare finished drawings.
    ASSERT_TRUE(waitCurvesDrawn(*w));
    const QImage before = w->fftDraw()->grab().toImage();
    auto* button = child<BitmapButton>(*w, "vrbEqBypass");
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitCurvesDrawn(*w));
    EXPECT_NE(w->fftDraw()->grab().toImage(), before) << "BYPASS shows";
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitCurvesDrawn(*w));
    // Forces another paint, so the banner must not come back on a later redraw.
    w->fftDraw()->repaint();
    EXPECT_EQ(w->fftDraw()->grab().toImage(), before);
}

// "SHOW ALL EQ" toggles the parameter texts beside every band marker.
TEST_F(EqPlotAndCrossover, ParameterDisplayToggles) {
    auto w = shown<TfmPeqOut6>();
    auto* button = child<BitmapButton>(*w, "vrbEqShowAll");
    ASSERT_TRUE(waitCurvesDrawn(*w));
    const QImage off = w->fftDraw()->grab().toImage();
    QTest::mouseClick(button, Qt::LeftButton);
    // isDown follows the toggle; the plot differs while it is down and matches the first image
    // once it is released. No frame is sent.
    EXPECT_TRUE(button->isDown());
    EXPECT_NE(w->fftDraw()->grab().toImage(), off);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(button->isDown());
    EXPECT_EQ(w->fftDraw()->grab().toImage(), off);
    EXPECT_TRUE(services.sink.sent.empty());
}
