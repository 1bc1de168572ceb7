// The EQ windows against the simulated processor: typed values, spin clicks, type choices
// and the reset reach the processor's parameter image, which ends up holding exactly the
// model's bands.
#include "tests/integration/EditorFixture.h"
#include "tests/unit/editors/eq/EqWindowControls.h"

#include "device/McsCodes.h"
#include "device/PresetBlock.h"
#include "display/LMyFFTDrawPhase.h"
#include "editors/eq/EqWindow.h"
#include "editors/eq/TfmPeqRst.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"
#include "platform/UpDown.h"

#include <QComboBox>

class EqLiveTest : public EditorFixture {
protected:
    // The processor's bands of a channel equal the model's, bypass bits included.
    bool processorHoldsModelBands(int ch, int bands) {
        const PresetImage image = sim_.currentImage();
        for (int b = 0; b < bands; ++b) {
            if (ReadBand(image.data() + Preset::BandOffset(ch, b)) !=
                editor().model().GetPeqBand(ch, b))
                return false;
        }
        return ReadWord(image.data(), Preset::BandBypassOffset(ch)) ==
               ReadWord(editor().model().GetImage().data(), Preset::BandBypassOffset(ch));
    }
    bool waitForBands(int ch, int bands) {
        return QTest::qWaitFor([&] { return processorHoldsModelBands(ch, bands); }, 5000);
    }
};

TEST_F(EqLiveTest, BandEditsAndTheResetReachTheProcessor) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    ASSERT_NE(fmPeqOut3, nullptr);
    ASSERT_NE(fmPeqInB, nullptr);

    fmPeqOut3->Show();
    typeInto(*fmPeqOut3, "edPeqFrequency", "1.5k");
    typeInto(*fmPeqOut3, "edPeqGain", "-4.5");
    QTest::mouseClick(child<UpDown>(*fmPeqOut3, "udPeqQ"), Qt::LeftButton, {}, QPoint(8, 3));
    QTest::keyClick(child<QComboBox>(*fmPeqOut3, "cbPeqBand"), Qt::Key_Down);
    QTest::keyClick(child<QComboBox>(*fmPeqOut3, "cbPeqType"), Qt::Key_Down);
    QTest::mouseClick(child<BitmapButton>(*fmPeqOut3, "rzbBypass"), Qt::LeftButton);
    ASSERT_TRUE(waitForBands(4, 7));
    EXPECT_EQ(editor().model().GetPeqBand(4, 0), (PeqBandRecord{75, 188, 26, 0}));
    EXPECT_EQ(editor().model().GetPeqBand(4, 1), (PeqBandRecord{120, 71, 10, 1}));
    EXPECT_TRUE(editor().model().IsPeqBandBypassed(4, 1));

    fmPeqInB->Show();
    typeInto(*fmPeqInB, "edPeqQ", "4");
    typeInto(*fmPeqInB, "edPeqGain", "6");
    ASSERT_TRUE(waitForBands(1, 5));
    EXPECT_EQ(editor().model().GetPeqBand(1, 0), (PeqBandRecord{180, 49, 40, 0}));

    QTest::mouseClick(child<BitmapButton>(*fmPeqInB, "vrbEqReset"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return fmPeqRst->isVisible(); }, 2000));
    QTest::mouseClick(fmPeqRst->btnOK, Qt::LeftButton);
    ASSERT_TRUE(waitForBands(1, 5));
    EXPECT_EQ(editor().model().GetPeqBand(1, 0), editor().model().GetDefaultPeqBand(1, 0));
    EXPECT_TRUE(processorHoldsModelBands(4, 7)) << "the reset of InB leaves Out3 alone";
}

// A commit made while the link still waits on a PEQ frame for another band must not replace
// that frame: two bands edited within one round trip both reach the processor.
TEST_F(EqLiveTest, TwoBandsEditedWithinOneRoundTripBothArrive) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    SimFaults slow;
    slow.delayMs = 300;
    sim_.setFaults(slow);
    sim_.clearLog();
    fmPeqOut1->Show();
    typeInto(*fmPeqOut1, "edPeqGain", "3"); // sent at once
    typeInto(*fmPeqOut1, "edPeqGain", "4"); // waits in the queue
    typeInto(*fmPeqOut1, "edPeqGain", "5"); // the same band: takes the waiting one's place
    QTest::keyClick(child<QComboBox>(*fmPeqOut1, "cbPeqBand"), Qt::Key_Down);
    typeInto(*fmPeqOut1, "edPeqGain", "-5"); // another band: queued beside it
    fmPeqInA->Show();
    typeInto(*fmPeqInA, "edPeqGain", "2"); // another channel
    ASSERT_TRUE(waitForBands(2, 7));
    ASSERT_TRUE(waitForBands(0, 5));
    EXPECT_EQ(editor().model().GetPeqBand(2, 0).gain, 170);
    EXPECT_EQ(editor().model().GetPeqBand(2, 1).gain, 70);
    EXPECT_EQ(editor().model().GetPeqBand(0, 0).gain, 140);
    // Band 1's first value may still wait behind the meter poll and be replaced too.
    EXPECT_GE(sim_.requestCount(Mcs::PEQ), 3);
    EXPECT_LE(sim_.requestCount(Mcs::PEQ), 4) << "a waiting frame of the same band is replaced";
}

// A band drag, a crossover type and the whole-EQ bypass in the Out1 and InA windows reach
// the processor's image.
TEST_F(EqLiveTest, DragsCrossoversAndTheWholeEqBypassReachTheProcessor) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    for (EqEditorWindow* w :
         {static_cast<EqEditorWindow*>(fmPeqOut1), static_cast<EqEditorWindow*>(fmPeqInA)}) {
        SCOPED_TRACE(w->objectName().toStdString());
        const int ch = w->Channel;
        w->Show();
        QCoreApplication::processEvents();
        LMyFFTDrawPhase* plot = w->fftDraw();
        const QPoint band2 = plot->PlotPageRect().topLeft() + plot->GetBlockPos(1);
        QTest::mousePress(plot, Qt::LeftButton, {}, band2);
        QTest::mouseMove(plot, band2 + QPoint(15, -30));
        QTest::mouseMove(plot, band2 + QPoint(25, -45));
        QTest::mouseRelease(plot, Qt::LeftButton, {}, band2 + QPoint(25, -45));
        EXPECT_GT(editor().model().GetPeqBand(ch, 1).gain, 120) << "dragged up";

        QTest::keyClick(child<QComboBox>(*w, "cbLowType"), Qt::Key_Down);
        QTest::keyClick(child<QComboBox>(*w, "cbUpType"), Qt::Key_Down);
        QTest::keyClick(child<QComboBox>(*w, "cbUpType"), Qt::Key_Down);
        QTest::mouseClick(child<BitmapButton>(*w, "vrbEqBypass"), Qt::LeftButton);
        const CrossoverRecord x = editor().model().GetCrossover(ch);
        EXPECT_EQ(x.hpType, 1);
        EXPECT_EQ(x.lpType, 2);
        ASSERT_TRUE(waitForBands(ch, ch < 2 ? 5 : 7));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const PresetImage image = sim_.currentImage();
                return ReadCrossover(image.data() + Preset::CrossoverOffset(ch)) == x &&
                       ReadWord(image.data(), Preset::EqBypassOffset(ch)) ==
                           editor().model().GetEqBypassMask(ch);
            },
            5000));
        EXPECT_NE(editor().model().GetEqBypassMask(ch), 0);
    }
}

// A value typed and taken with Return is one commit: moving on with Tab leaves the box as
// Return left it and sends nothing more. From a high-pass of 80 that reached the processor
// twice. Every typed box of the EQ window, on Out1's window opened from its XOVER block.
TEST_F(EqLiveTest, ATypedValueTakenWithReturnIsSentOnceWhenTheBoxIsLeft) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    QTest::mouseClick(editor().findChild<QWidget*>("lbMatrixXoverOut1"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return fmPeqOut1->isActiveWindow(); }, 2000));
    const struct {
        const char* box;
        const char* typed;
        std::uint8_t code;
        const char* shown;
    } cases[] = {
        {"edLowFrequency", "80", Mcs::HIGH_PASS, "80.6"},
        {"edUpFrequency", "12k", Mcs::LOW_PASS, "12.13K"},
        {"edPeqFrequency", "1.5k", Mcs::PEQ, "1.52K"},
        {"edPeqGain", "-4.5", Mcs::PEQ, "-4.5"},
        {"edPeqQ", "4", Mcs::PEQ, "4.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        ASSERT_TRUE(waitLinkIdle());
        sim_.clearLog();
        auto* box = child<EditBox>(*fmPeqOut1, c.box);
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_TRUE(box->hasFocus());
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, c.typed);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(box->text().toStdString(), c.shown);
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_FALSE(box->hasFocus()) << "Tab left the box";
        // A second frame would have been handed to the link at once, before the next polls.
        ASSERT_TRUE(waitPollRoundTrips());
        EXPECT_EQ(sim_.requestCount(c.code), 1);
    }
}
