// The link selection dialog against the simulated processor: Set asks the processor to
// copy and to store the new masks, and the editor reads everything back.
#include "tests/integration/EditorFixture.h"

#include "device/McsCodes.h"
#include "editors/dynamics/TfmLinkSel.h"
#include "platform/BitmapButton.h"

namespace {

constexpr std::uint16_t Out1Delay = 480; // 10 ms in 1/48 ms steps

std::uint16_t wordAt(const PresetImage& image, int offset) {
    return ReadWord(image.data(), offset);
}

} // namespace

using LinkSelectionLiveTest = EditorFixture;

// Out2 and Out3 follow Out1: they take Out1's settings on the processor, which holds the
// new masks, and the editor's re-read brings both into its model and the dialog's grid.
TEST_F(LinkSelectionLiveTest, LinkingOut1ToOut3ReachesTheProcessorAndIsReadBack) {
    PresetImage image = sim_.currentImage();
    WriteWord(image.data(), Preset::DelayOffset(2), Out1Delay);
    sim_.setCurrentImage(image);
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    ASSERT_EQ(editor().model().GetDelay(2), Out1Delay);
    ASSERT_EQ(editor().model().GetDelay(3), 0);

    QTest::mouseClick(editor().button("rzbLink"), Qt::LeftButton);
    ASSERT_TRUE(fmLinkSel->isVisible());
    QTest::mouseClick(fmLinkSel->linkButton(3, 2), Qt::LeftButton);
    QTest::mouseClick(fmLinkSel->linkButton(4, 2), Qt::LeftButton);
    QSignalSpy reread(&editor().session().exchange(), &DeviceExchange::readFinished);
    QTest::mouseClick(fmLinkSel->bnSet, Qt::LeftButton);
    EXPECT_FALSE(fmLinkSel->isVisible());

    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            const PresetImage now = sim_.currentImage();
            return wordAt(now, Preset::LinkMaskOffset(2)) == 7 &&
                   wordAt(now, Preset::LinkMaskOffset(3)) == 0 &&
                   wordAt(now, Preset::LinkMaskOffset(4)) == 0;
        },
        5000));
    const PresetImage now = sim_.currentImage();
    EXPECT_EQ(wordAt(now, Preset::DelayOffset(3)), Out1Delay);
    EXPECT_EQ(wordAt(now, Preset::DelayOffset(4)), Out1Delay);
    EXPECT_EQ(wordAt(now, Preset::DelayOffset(5)), 0) << "Out4 is not in the group";
    EXPECT_EQ(sim_.requestCount(Mcs::MCS_COPY_CHANNEL), 2);

    // The re-read: the copied settings arrive in the editor's model, the meters run again.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return editor().model().GetDelay(3) == Out1Delay &&
                   editor().model().GetDelay(4) == Out1Delay && reread.count() > 0;
        },
        20000));
    EXPECT_TRUE(waitPollRoundTrips(1)) << "the meters run again";
    EXPECT_EQ(editor().model().GetLinkMask(2), 7);
    EXPECT_EQ(editor().model().GetLinkMask(3), 0);
    EXPECT_EQ(editor().model().GetLinkMask(4), 0);
    EXPECT_TRUE(fmLinkSel->linkButton(3, 2)->isDown());
    EXPECT_TRUE(fmLinkSel->linkButton(4, 2)->isDown());
    EXPECT_FALSE(fmLinkSel->linkButton(5, 3)->isEnabled()) << "Out2's column stays taken";
}

// Offline, making Out2 (leader of Out3) follow Out1 once copied Out1 into Out2's whole old
// group and overwrote Out3. The processor copies into Out2 alone; so does the model now.
TEST_F(LinkSelectionLiveTest, OfflineLinkCopyGoesToTheNewMemberOnly) {
    env_->ports.clear();
    startEditor();
    ASSERT_EQ(editor().session().IsOnline(), 0);
    LUnitControl& model = editor().model();
    editor().session().SetBulkUpdate(true); // the state a file open leaves: Out2 leads Out3
    model.SetDelay(2, Out1Delay);
    model.SetDelay(3, 240);
    model.SetDelay(4, 96);
    model.SetLinkMask(3, 0b110);
    model.SetLinkMask(4, 0);
    editor().session().SetBulkUpdate(false);
    editor().RefreshAll(editor().model());
    ASSERT_TRUE(fmLinkSel->linkButton(4, 3)->isDown());

    QTest::mouseClick(editor().button("rzbLink"), Qt::LeftButton);
    ASSERT_TRUE(fmLinkSel->isVisible());
    QTest::mouseClick(fmLinkSel->linkButton(3, 2), Qt::LeftButton); // Out2 follows Out1
    ASSERT_TRUE(fmLinkSel->linkButton(4, 4)->isDown()) << "Out3 leads itself again";
    QTest::mouseClick(fmLinkSel->bnSet, Qt::LeftButton);
    EXPECT_FALSE(fmLinkSel->isVisible());

    EXPECT_EQ(model.GetLinkMask(2), 0b011);
    EXPECT_EQ(model.GetLinkMask(3), 0);
    EXPECT_EQ(model.GetLinkMask(4), 0b100);
    EXPECT_EQ(model.GetDelay(2), Out1Delay);
    EXPECT_EQ(model.GetDelay(3), Out1Delay) << "Out2 took Out1's settings";
    EXPECT_EQ(model.GetDelay(4), 96) << "Out3 keeps its own settings";
}
