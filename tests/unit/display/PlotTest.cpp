// Plot: its sections, the sum with the phase wrap, and what it hands to the plot
// control (recorded by a fake control).

#include "display/Plot.h"
#include "display/ResponseGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Implements ResponseTarget by copying each call's arguments into a vector for that kind. It also
// appends the method name to calls, so tests can check both content and order.
class RecordingTarget : public ResponseTarget {
public:
    struct Curve {
        std::vector<double> y;
        int id;
        ColorBgr color;
        int style;
    };
    struct Block {
        double y, x;
        ColorBgr color;
        int index;
        bool hidden;
        int kind;
    };
    struct Param {
        int index;
        double freq, gain, q;
        int type;
    };
    struct Box {
        int kind;
        double gain, x;
        float freq;
        double q;
        ColorBgr color;
    };

    void fftDraw(const double* y, int n, int id, ColorBgr color, int style) override {
        // Copies n values from y, so the caller must pass the real length of the buffer.
        curves.push_back({std::vector<double>(y, y + n), id, color, style});
        calls.push_back("fftDraw");
    }
    void drawBlock(double y, double x, ColorBgr color, int index, bool hidden, int kind) override {
        blocks.push_back({y, x, color, index, hidden, kind});
        calls.push_back("drawBlock");
    }
    void setBlockParameter(int index, double freq, double gain, double q, int type) override {
        params.push_back({index, freq, gain, q, type});
        calls.push_back("setBlockParameter");
    }
    void drawParam(int kind, double gain, double x, float freq, double q, ColorBgr color) override {
        boxes.push_back({kind, gain, x, freq, q, color});
        calls.push_back("drawParam");
    }
    void drawCurveFill(int kind, const double* values, int n) override {
        fillKind = kind;
        fill.assign(values, values + n);
        calls.push_back("drawCurveFill");
    }
    void setCurveDisplay(bool show) override {
        shown = show;
        // The flag goes into the recorded name, so order checks also see whether the curve was
        // shown or hidden.
        calls.push_back(show ? "setCurveDisplay(true)" : "setCurveDisplay(false)");
    }

    std::vector<Curve> curves;
    std::vector<Block> blocks;
    std::vector<Param> params;
    std::vector<Box> boxes;
    std::vector<double> fill;
    int fillKind = -1;
    bool shown = false;
    std::vector<std::string> calls;
};

class PlotTest : public ::testing::Test {
protected:
    RecordingTarget target;
    // target is declared first, so it is built before plot and destroyed after it.
    Plot plot{&target};
};

} // namespace

TEST_F(PlotTest, NewPlotHas27FlatSectionsAndDrawsAFlatPurpleSum) {
    // The sections default to a high shelf at 1 kHz with Q 0.4 and no gain, so every response is
    // flat. Drawing the sum sends section 12 as id 12 with style 0.
    EXPECT_EQ(plot.Count, 27);
    EXPECT_EQ(plot.GetPhaseMode(), 0);
    for (const auto& c : plot.Curve) {
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Type, FilterType::HighShelf);
        EXPECT_EQ(c->Freq, 1000.0);
        EXPECT_EQ(c->Q, 0.4);
    }
    plot.DrawSumCurve(0);
    ASSERT_EQ(target.curves.size(), 1u);
    const auto& curve = target.curves[0];
    EXPECT_EQ(curve.id, 12);
    EXPECT_EQ(curve.color, 0x800080u);
    EXPECT_EQ(curve.style, 0);
    ASSERT_EQ(curve.y.size(), 4096u);
    for (double v : curve.y)
        ASSERT_EQ(v, 0.0);
}

TEST_F(PlotTest, SumAddsSectionsZeroToElevenOnly) {
    plot.Curve[0]->SetFilter(6.0, 1000.0, 1.0, FilterType::Peak);
    plot.Curve[6]->SetFilter(-3.0, 200.0, 0.71, FilterType::LowShelf);
    // Section 10 is written directly instead of through SetFilter, and it must still be added.
    plot.Curve[10]->Response.fill(-1.0);                           // a total written by the editor
    plot.Curve[13]->SetFilter(12.0, 500.0, 1.0, FilterType::Peak); // work section: not summed
    plot.DrawSumCurve(2);
    ASSERT_EQ(target.curves.size(), 1u);
    EXPECT_EQ(target.curves[0].color, CurveColors[2]);
    for (std::size_t i : {0u, 2000u, 2625u, 4095u}) {
        // The expected value is section 0 plus section 6 plus the constant -1 of section 10.
        // Section 13 must be missing from it.
        const double expected = plot.Curve[0]->Response[i] + plot.Curve[6]->Response[i] - 1.0;
        EXPECT_NEAR(plot.Curve[12]->Response[i], expected, 1e-12) << i;
        EXPECT_NEAR(target.curves[0].y[i], expected, 1e-12) << i;
    }
}

// In phase mode 1, a sum outside ±18 is moved by steps of 36, at most twice. Example: 60 becomes
// 24 and then -12. 100 becomes 64 and then 28, which stays above 18. Exactly ±18 is left as is.
TEST_F(PlotTest, PhaseSumWrapsAtMostTwice) {
    const struct {
        double sum;
        double expected;
    } rows[] = {
        {20.0, -16.0},   {60.0, -12.0}, {100.0, 28.0},  {-20.0, 16.0}, {-60.0, 12.0},
        {-100.0, -28.0}, {18.0, 18.0},  {-18.0, -18.0}, {5.0, 5.0},
    };
    plot.SetPhaseMode(1);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.sum);
        // The sum is split between sections 0 and 11, the two ends of the summed range.
        plot.Curve[0]->Response.fill(r.sum / 2);
        plot.Curve[11]->Response.fill(r.sum / 2);
        plot.ComputeSum();
        EXPECT_DOUBLE_EQ(plot.Curve[12]->Response[0], r.expected);
        EXPECT_DOUBLE_EQ(plot.Curve[12]->Response[4095], r.expected);
    }
}

// In the default mode 0, a sum of 30 stays 30.
TEST_F(PlotTest, MagnitudeSumIsNeverWrapped) {
    plot.Curve[0]->Response.fill(30.0);
    plot.ComputeSum();
    EXPECT_EQ(plot.Curve[12]->Response[100], 30.0);
}

TEST_F(PlotTest, SetPhaseModeChangesNoResponseUntilSetAgain) {
    plot.Curve[3]->SetFilter(9.0, 3000.0, 2.0, FilterType::Peak);
    const auto before = plot.Curve[3]->Response;
    // Every section takes the new mode, but no response is recomputed until SetFilter is called
    // again.
    plot.SetPhaseMode(1);
    EXPECT_EQ(plot.GetPhaseMode(), 1);
    EXPECT_EQ(plot.Curve[3]->Response, before);
    for (const auto& c : plot.Curve)
        EXPECT_EQ(c->PhaseMode, 1);
    plot.Curve[3]->SetFilter(9.0, 3000.0, 2.0, FilterType::Peak);
    EXPECT_NE(plot.Curve[3]->Response, before);
}

TEST_F(PlotTest, BandMarkerAtTheSectionsGridPosition) {
    plot.Curve[2]->SetFilter(12.0, 1000.0, 1.0, FilterType::Peak);
    // The arguments are section 2, gain 12 and kind 1. The marker's x is the grid position of the
    // section's 1 kHz and its y is the passed gain. The marker is drawn first, then the section's
    // parameters are sent.
    plot.DrawBandMarker(2, 12.0f, 1);
    ASSERT_EQ(target.blocks.size(), 1u);
    const auto& b = target.blocks[0];
    EXPECT_NEAR(b.x, 2624.94, 0.005);
    EXPECT_EQ(b.y, 12.0);
    EXPECT_EQ(b.color, BandColors[2]);
    EXPECT_EQ(b.index, 2);
    EXPECT_FALSE(b.hidden);
    EXPECT_EQ(b.kind, 1);
    ASSERT_EQ(target.params.size(), 1u);
    EXPECT_EQ(target.params[0].index, 2);
    EXPECT_EQ(target.params[0].freq, 1000.0);
    EXPECT_EQ(target.params[0].gain, 12.0);
    EXPECT_EQ(target.params[0].q, 1.0);
    EXPECT_EQ(target.params[0].type, FilterType::Peak);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"drawBlock", "setBlockParameter"}));
}

// Design decisions 3 and 6: no logarithm of a frequency without a grid position, no
// marker index past the sections, no colour index past the table.
TEST_F(PlotTest, InvalidIndicesAndFrequenciesDrawNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A frequency of 0, -20 or NaN leaves a flat response and draws no marker. Indices -1 and 27
    // fall outside the 27 sections and are ignored.
    for (double f : {0.0, -20.0, nan}) {
        SCOPED_TRACE(f);
        plot.Curve[1]->SetFilter(3.0, f, 1.0, FilterType::Peak);
        for (double v : plot.Curve[1]->Response)
            ASSERT_EQ(v, 0.0);
        plot.DrawBandMarker(1, 3.0f, 1);
    }
    plot.DrawBandMarker(-1, 0.0f, 1);
    plot.DrawBandMarker(27, 0.0f, 1);
    EXPECT_TRUE(target.blocks.empty());
    EXPECT_TRUE(target.params.empty());

    // Colour indices out of range are clamped: 99 picks the last colour, 9, and -5 picks colour 0.
    plot.DrawSumCurve(99);
    plot.DrawSumCurve(-5);
    ASSERT_EQ(target.curves.size(), 2u);
    EXPECT_EQ(target.curves[0].color, CurveColors[9]);
    EXPECT_EQ(target.curves[1].color, CurveColors[0]);

    // Section 1 still has the NaN frequency from the loop, so showing it only hides the curve and
    // draws no box.
    plot.ShowBandCurve(0, 1, 3.0f, 1.0f, true);
    EXPECT_EQ(target.calls.back(), "setCurveDisplay(false)");
    EXPECT_TRUE(target.boxes.empty());
}

TEST_F(PlotTest, ShowBandCurveOfNegativeCurveShowsSectionZero) {
    plot.Curve[0]->SetFilter(-6.0, 250.0, 2.0, FilterType::Peak);
    // Curve -1 falls back to section 0. The box takes its gain and Q from the caller, 3.0 against
    // the section's 2.0, and its frequency and x from the section. The fill is a copy of section
    // 0's response.
    plot.ShowBandCurve(0, -1, -6.5f, 3.0f, true);
    ASSERT_EQ(target.boxes.size(), 1u);
    const auto& box = target.boxes[0];
    EXPECT_EQ(box.kind, 0);
    EXPECT_EQ(box.gain, -6.5) << "the caller's gain, not the section's";
    EXPECT_EQ(box.q, 3.0);
    EXPECT_EQ(box.freq, 250.0f);
    EXPECT_NEAR(box.x, *gridPositionOf(250.0), 1e-9);
    EXPECT_EQ(box.color, 0x00FFFFu);
    EXPECT_EQ(target.fillKind, 0);
    ASSERT_EQ(target.fill.size(), 4096u);
    EXPECT_EQ(target.fill[1800], plot.Curve[0]->Response[1800]);
    EXPECT_EQ(target.calls,
              (std::vector<std::string>{"drawParam", "drawCurveFill", "setCurveDisplay(true)"}));
}

TEST_F(PlotTest, ShowBandCurveFalseOnlyHides) {
    // False hides the curve and makes no other call.
    plot.ShowBandCurve(3, 3, 1.0f, 1.0f, false);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"setCurveDisplay(false)"}));
}

TEST(PlotWithoutTarget, ComputesButDrawsNothing) {
    // With no target, the drawing calls do nothing, but DrawSumCurve still computes section 12.
    // Only section 0 is shaped, so at index 2625 the sum equals that section.
    Plot plot(nullptr);
    plot.Curve[0]->SetFilter(6.0, 1000.0, 1.0, FilterType::Peak);
    plot.DrawBandMarker(0, 6.0f, 1);
    plot.ShowBandCurve(0, 0, 6.0f, 1.0f, true);
    plot.DrawSumCurve(0);
    EXPECT_EQ(plot.Curve[12]->Response[2625], plot.Curve[0]->Response[2625]);
}

TEST(ResponseConstants, CodesOutOfRangeAreClampedAtThePointOfUse) {
    // Q codes at or below 0 give 0.4, and codes at or above 100 give 128. Frequency codes stop at
    // 300, and code 170 is exactly 1 kHz. With FreqStep of 2^(1/30), code 0 gives 1000 /
    // 2^(170/30) ≈ 19.69 and code 300 gives about 20158.7. Gain codes 0 and 240 give -12 and 12,
    // and codes above 240 are clamped. Equalizer types 7 and -1 give Bypass. PhaseScale maps π
    // radians to 18. Colour 14 repeats colour 0.
    EXPECT_EQ(qValueOfCode(0), 0.4);
    EXPECT_EQ(qValueOfCode(100), 128.0);
    EXPECT_EQ(qValueOfCode(101), 128.0);
    EXPECT_EQ(qValueOfCode(255), 128.0);
    EXPECT_EQ(qValueOfCode(-1), 0.4);
    EXPECT_NEAR(freqValueOfCode(0), 19.69, 0.005);
    EXPECT_NEAR(freqValueOfCode(300), 20158.7, 0.05);
    EXPECT_EQ(freqValueOfCode(301), freqValueOfCode(300));
    EXPECT_EQ(freqValueOfCode(170), 1000.0);
    EXPECT_EQ(gainValueOfCode(240), gainValueOfCode(255));
    EXPECT_NEAR(gainValueOfCode(240), 12.0, 1e-12);
    EXPECT_NEAR(gainValueOfCode(0), -12.0, 1e-12);
    EXPECT_EQ(filterTypeOfEqType(3), FilterType::LowPass);
    EXPECT_EQ(filterTypeOfEqType(4), FilterType::HighPass);
    EXPECT_EQ(filterTypeOfEqType(6), FilterType::AllPass2);
    EXPECT_EQ(filterTypeOfEqType(7), FilterType::Bypass);
    EXPECT_EQ(filterTypeOfEqType(-1), FilterType::Bypass);
    EXPECT_FALSE(gridPositionOf(0.0));
    EXPECT_FALSE(gridPositionOf(std::numeric_limits<double>::infinity()));
    EXPECT_NEAR(*gridPositionOf(48000.0), 4096.0, 1e-9);
    EXPECT_NEAR(ResponseGrid::frequencyAt(4095), 47873.85, 0.005);
    EXPECT_EQ(ResponseGrid::frequencyAt(0), 1.0);
    EXPECT_NEAR(PhaseScale, 18.0 / 3.141592653589793, 1e-15);
    EXPECT_NEAR(FreqStep, std::pow(2.0, 1.0 / 30), 1e-15);
    EXPECT_EQ(BandColors[14], BandColors[0]);
    EXPECT_EQ(BandColors[41], 0x800000u);
}
