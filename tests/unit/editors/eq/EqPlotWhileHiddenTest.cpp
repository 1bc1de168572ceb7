// An EQ window keeps no plot while hidden: a load fills its controls and leaves the plot to
// the next show, which draws what the model holds then. A band redraw whose inputs equal the
// last one's is skipped; a changed input, or anything else drawn in between, draws again.
#include "tests/FakeWindowServices.h"
#include "tests/unit/editors/eq/EqWindowControls.h"

#include "device/LUnitControl.h"
#include "display/LMyFFTDrawPhase.h"
#include "display/Plot.h"
#include "display/TMyPEQAllpass.h"
#include "editors/eq/EqWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

class EqPlotWhileHidden : public ::testing::Test {
protected:
    // Stores a band and the crossover as a processor read would (nothing sent).
    void storeRead(int ch, int band, PeqBandRecord r, CrossoverRecord x) {
        services.sink.bulk = true;
        services.model->SetPeqBand(ch, band, r, 0);
        services.model->SetHighPass(ch, x);
        services.model->SetLowPass(ch, x);
        services.sink.bulk = false;
    }

    FakeWindowServices services;
};

} // namespace

TEST_F(EqPlotWhileHidden, AHiddenLoadComputesNothingAndTheShowDrawsTheModel) {
    // Band 1 a low shelf, +3.0 dB at 1 kHz; a 12 dB high-pass and low-pass.
    storeRead(4, 0, {150, 170, 44, 1}, {80, 3, 200, 3});
    TfmPeqOut3 lazy(*services.model, services.sink, services);
    lazy.LoadFromModel(services.model.get());
    EXPECT_EQ(lazy.CurvePlot, nullptr) << "no curve arrays while hidden";
    EXPECT_EQ(lazy.fftDraw(), nullptr) << "no plot pages while hidden";
    EXPECT_TRUE(lazy.peqPeq()->findChildren<QLineEdit*>().isEmpty()) << "no band table rows";
    EXPECT_EQ(lazy.PlotDrawCount().whole, 0);
    EXPECT_EQ(child<EditBox>(lazy, "edPeqGain")->text(), "+3.0") << "the controls are filled";

    // The same model loaded into a window that is already shown draws at once.
    TfmPeqOut3 eager(*services.model, services.sink, services);
    eager.show();
    eager.LoadFromModel(services.model.get());
    lazy.show();
    ASSERT_NE(lazy.CurvePlot, nullptr);
    EXPECT_EQ(lazy.PlotDrawCount().whole, 1);
    for (int s : {0, Plot::HighPassTotal, Plot::LowPassTotal, Plot::SumSection}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(lazy.CurvePlot->Curve[s]->Response, eager.CurvePlot->Curve[s]->Response);
    }
    EXPECT_NE(lazy.CurvePlot->Curve[Plot::SumSection]->Response[2000], 0.0);
    for (int marker : {0, 1, 6})
        EXPECT_EQ(lazy.fftDraw()->GetBlockPos(marker), eager.fftDraw()->GetBlockPos(marker));
    EXPECT_EQ(lazy.fftDraw()->ComposedPlotPage(), eager.fftDraw()->ComposedPlotPage());

    // Hidden again, a load still computes nothing; the next show draws the new values.
    lazy.hide();
    storeRead(4, 0, {70, 170, 44, 1}, {80, 0, 200, 0}); // -5.0 dB, crossover bypassed
    lazy.LoadFromModel(services.model.get());
    EXPECT_EQ(lazy.PlotDrawCount().whole, 1);
    EXPECT_DOUBLE_EQ(lazy.CurvePlot->Curve[0]->Gain, 3.0) << "still the old curve";
    lazy.show();
    EXPECT_EQ(lazy.PlotDrawCount().whole, 2);
    EXPECT_DOUBLE_EQ(lazy.CurvePlot->Curve[0]->Gain, -5.0);
    eager.LoadFromModel(services.model.get());
    EXPECT_EQ(lazy.CurvePlot->Curve[Plot::SumSection]->Response,
              eager.CurvePlot->Curve[Plot::SumSection]->Response);
    EXPECT_EQ(lazy.fftDraw()->ComposedPlotPage(), eager.fftDraw()->ComposedPlotPage());
}

// A typed edit: the commit draws, then the 1 ms timer asks for the same picture. Out1's
// commit asks for its sum in the channel's colour and the timer in colour 0, but the sum
// keeps the colour of its first drawing, so the timer's redraw is skipped there too.
TEST_F(EqPlotWhileHidden, ARedrawWithTheLastInputsIsSkipped) {
    TfmPeqOut3 out3(*services.model, services.sink, services);
    TfmPeqOut1 out1(*services.model, services.sink, services);
    // Redraws per typed gain; the third types the second's value again.
    const struct {
        EqEditorWindow* window;
        int draws[3];
    } cases[] = {{&out3, {1, 1, 0}}, {&out1, {1, 1, 0}}};
    const char* gains[] = {"+3.5", "-2.0", "-2.0"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window->objectName().toStdString());
        c.window->show();
        c.window->LoadFromModel(services.model.get());
        int draws = c.window->PlotDrawCount().band;
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            typeInto(*c.window, "edPeqGain", gains[i]);
            ASSERT_TRUE(waitCurvesDrawn(*c.window));
            EXPECT_EQ(c.window->PlotDrawCount().band - draws, c.draws[i]);
            draws = c.window->PlotDrawCount().band;
        }
        // Something else drawn on the plot between the commit and the timer: the timer draws
        // again, whatever drew.
        const struct {
            const char* what;
            std::function<void()> act;
        } between[] = {
            {"a crossover type",
             [&] { QTest::keyClick(child<QComboBox>(*c.window, "cbLowType"), Qt::Key_Down); }},
            {"the parameter display",
             [&] { QTest::mouseClick(child<QWidget>(*c.window, "vrbEqShowAll"), Qt::LeftButton); }},
            {"the phase view",
             [&] { QTest::mouseClick(child<QWidget>(*c.window, "rbShowPhase"), Qt::LeftButton); }},
        };
        const char* typed[] = {"+1.0", "+1.5", "+2.0"};
        for (std::size_t k = 0; k < std::size(between); ++k) {
            SCOPED_TRACE(between[k].what);
            typeInto(*c.window, "edPeqGain", typed[k]);
            between[k].act();
            ASSERT_TRUE(waitCurvesDrawn(*c.window));
            EXPECT_EQ(c.window->PlotDrawCount().band - draws, 2);
            draws = c.window->PlotDrawCount().band;
        }
        EXPECT_EQ(services.model->GetPeqBand(c.window->Channel, 0).gain, 140) << "+2.0 dB stored";
    }
}
