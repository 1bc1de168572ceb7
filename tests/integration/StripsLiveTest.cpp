// The gain strips and level meters against the simulated processor: edits reach its
// parameter image, its levels reach the meters, and closing the link blanks them.
#include "tests/integration/EditorFixture.h"

#include "app/GainStrip.h"
#include "device/McsCodes.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"
#include "platform/LevelBar.h"
#include "platform/TrackBar.h"

#include <set>

namespace {

int gainWordAt(const PresetImage& image, int ch) {
    return ReadWord(image.data(), Preset::GainOffset(ch));
}

} // namespace

using StripsLiveTest = EditorFixture;

// A fader move and a typed value each send CM_MCS_GAIN with the word p + 280.
TEST_F(StripsLiveTest, StripEditsReachTheProcessor) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    sim_.clearLog();

    QTest::keyClick(editor().gainFader(3), Qt::Key_PageDown); // Out2: -0.6 dB
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return gainWordAt(sim_.currentImage(), 3) == 274; }, 5000));

    EditBox* edit = editor().gainEdit(6); // Out5
    edit->clear();
    QTest::keyClicks(edit, "-25.7dB");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text(), "-25.5dB");
    ASSERT_TRUE(QTest::qWaitFor([this] { return gainWordAt(sim_.currentImage(), 6) == 69; }, 5000));

    std::vector<BSTM> gains;
    for (const SimLogEntry& e : sim_.log())
        if (e.code == Mcs::GAIN) gains.push_back(e.payload);
    ASSERT_EQ(gains.size(), 2u);
    EXPECT_EQ(gains[0], (BSTM{3, 274 & 0xFF, 274 >> 8}));
    EXPECT_EQ(gains[1], (BSTM{6, 69, 0}));
}

// Out3 follows Out2: both strips move, the processor hears only about the edited channel.
TEST_F(StripsLiveTest, LinkedStripsFollowAndOnlyTheEditedChannelIsSent) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    editor().SetLinkMask(3, 0x06);
    editor().SetLinkMask(4, 0);
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return sim_.requestCount(Mcs::MCS_LINK_MASK) == 2; }, 5000));
    sim_.clearLog();

    QTest::mouseClick(editor().muteButton(4), Qt::LeftButton);
    QTest::keyClick(editor().gainFader(4), Qt::Key_Up);
    EXPECT_TRUE(editor().muteButton(3)->isDown());
    EXPECT_EQ(editor().gainFader(3)->position(), 1);
    EXPECT_EQ(editor().gainEdit(3)->text(), "+0.1dB");
    ASSERT_TRUE(QTest::qWaitFor([this] { return sim_.requestCount(Mcs::GAIN) == 1; }, 5000));
    ASSERT_TRUE(waitLinkIdle());
    for (const SimLogEntry& e : sim_.log()) {
        if (e.code == Mcs::GAIN || e.code == Mcs::MUTE) {
            EXPECT_EQ(e.payload.at(0), 4) << "code " << int(e.code);
        }
    }
    EXPECT_EQ(sim_.requestCount(Mcs::MUTE), 1);
}

// The simulator's fixed levels show on the bars; its moving levels keep the bars moving;
// closing the link blanks every meter.
TEST_F(StripsLiveTest, MetersShowTheProcessorsLevels) {
    SimLevels levels;
    levels.dB = {-28, -60, -28, -2, -54, -40, -10, -70};
    levels.limitMask = 0x01; // Out1 limiting, but its ratio is 1.0
    sim_.setLevels(levels);
    PresetImage image = FactoryPresetBlock();
    image[Preset::CompressorOffset(3)] = 4; // Out2's ratio index
    sim_.setCurrentImage(image);
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    const int expected[8] = {51, 0, 50, 100, 0, 26, 84, 0};
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor().levelBar(2)->position() == 50; }, 5000));
    for (int ch = 0; ch < 8; ++ch)
        EXPECT_EQ(editor().levelBar(ch)->position(), expected[ch]) << ch;
    EXPECT_EQ(editor().limitLamp(2)->position(), 0) << "ratio 1.0 never limits";

    levels.limitMask = 0x02; // Out2 limiting with ratio index 4
    sim_.setLevels(levels);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor().limitLamp(3)->position() == 100; }, 5000));

    editor().rzbMenuLinkClick(); // Offline
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return editor().session().IsConnected() == 0 && !editor().session().HasOpenLink();
        },
        5000));
    for (int ch = 0; ch < 8; ++ch)
        EXPECT_EQ(editor().levelBar(ch)->position(), 0) << ch;
    for (int ch = 2; ch < 8; ++ch)
        EXPECT_EQ(editor().limitLamp(ch)->position(), 0) << ch;
}

TEST_F(StripsLiveTest, MetersMoveWithTheProcessorsLevels) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    std::set<int> seen;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            seen.insert(editor().levelBar(0)->position());
            return seen.size() >= 4;
        },
        10000))
        << "the InA bar took " << seen.size() << " values";
}
