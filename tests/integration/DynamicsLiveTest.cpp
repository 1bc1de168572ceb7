// The compressor and gate windows against the simulated processor: a read fills them, and
// their edits reach the processor's parameter image.
#include "tests/integration/EditorFixture.h"

#include "device/McsCodes.h"
#include "device/PresetBlock.h"
#include "editors/dynamics/CompWindow.h"
#include "editors/dynamics/GateWindow.h"
#include "platform/EditBox.h"
#include "platform/TrackBar.h"
#include "platform/UpDown.h"

TEST_F(EditorFixture, DynamicsWindowsFollowAndEditTheProcessor) {
    CompressorRecord comp;
    comp.threshold = 120; // -30 dB
    comp.ratio = 9;
    comp.knee = 12;
    {
        PresetImage image = sim_.currentImage();
        WriteCompressor(image.data() + Preset::CompressorOffset(4), comp);
        sim_.setCurrentImage(image);
    }
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    ASSERT_NE(fmCompOut3, nullptr);
    EXPECT_EQ(fmCompOut3->box(CompEditorWindow::Threshold)->text(), "-30.0dB");
    EXPECT_EQ(fmCompOut3->box(CompEditorWindow::Ratio)->text(), "4.0");
    sim_.clearLog();

    EditBox* knee = fmCompOut3->box(CompEditorWindow::Knee);
    knee->setText("6");
    QTest::keyClick(knee, Qt::Key_Return);
    comp.knee = 6;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return ReadCompressor(sim_.currentImage().data() + Preset::CompressorOffset(4)) == comp;
        },
        5000));

    fmGateInB->spin(GateEditorWindow::Hold)->stepUp();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return ReadGate(sim_.currentImage().data() + Preset::GateOffset(1)).hold == 100; },
        5000));
    EXPECT_EQ(fmGateInB->box(GateEditorWindow::Hold)->text(), "101");
    EXPECT_EQ(sim_.requestCount(Mcs::COMP), 1);
    EXPECT_EQ(sim_.requestCount(Mcs::GATE), 1);
}
