// The gain strips and level meters against the simulated processor: edits reach its
// parameter image, its levels reach the meters, and closing the link blanks them.
#include "tests/integration/EditorFixture.h"

#include "app/GainStrip.h"
#include "device/ChannelLayout.h"
#include "device/McsCodes.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"
#include "platform/LevelBar.h"
#include "platform/TrackBar.h"

#include <functional>
#include <map>
#include <set>
#include <utility>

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

namespace {

bool mutedAt(const PresetImage& image, int ch) {
    return (ReadWord(image.data(), Preset::MuteMaskOffset(ch)) >> ChannelLayout::sideBit(ch) & 1) !=
           0;
}

int polarityAt(const PresetImage& image, int ch) {
    return ReadWord(image.data(), Preset::PolarityOffset(ch));
}

// Out1 leads Out2 on the processor, as Link (Out1's column, Out2's row, Set) leaves them.
void linkOut2ToOut1(SimProcessor& sim) {
    PresetImage image = sim.currentImage();
    WriteWord(image.data(), Preset::LinkMaskOffset(2), 0b11);
    WriteWord(image.data(), Preset::LinkMaskOffset(3), 0);
    sim.setCurrentImage(image);
}

// Drags a vertical fader's thumb by dy pixels in steps of one pixel.
void dragFader(TrackBar* fader, int dy) {
    const QPoint grip = fader->thumbRect().center();
    QTest::mousePress(fader, Qt::LeftButton, {}, grip);
    const int step = dy < 0 ? -1 : 1;
    for (int y = step; y != dy + step; y += step)
        QTest::mouseMove(fader, grip + QPoint(0, y));
    QTest::mouseRelease(fader, Qt::LeftButton, {}, grip + QPoint(0, dy));
}

} // namespace

// Out2 follows Out1: each edit made on Out2's strip must reach the processor for Out1 and Out2
// (why both: LUnitControl::sendToOwnMasks), and a re-read shows what the strips showed. Out2's
// mute that turns both strips red has muted both on the processor, not left it unchanged.
TEST_F(StripsLiveTest, AFollowersEditsReachTheProcessorForItsWholeGroup) {
    linkOut2ToOut1(sim_);
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    ASSERT_EQ(editor().model().GetLinkMask(3), 0);
    const struct Step {
        const char* name;
        std::function<void(TfmMain&)> edit; // on Out2's strip
        std::function<int(const PresetImage&, int ch)> read;
        int value; // Out1 and Out2 afterwards; Out3 keeps its factory setting
        int factory;
    } steps[] = {
        {"mute button", [](TfmMain& e) { QTest::mouseClick(e.muteButton(3), Qt::LeftButton); },
         mutedAt, 1, 0},
        {"polarity button", [](TfmMain& e) { QTest::mouseClick(e.phaseButton(3), Qt::LeftButton); },
         polarityAt, 1, 0},
        {"typed gain",
         [](TfmMain& e) {
             e.gainEdit(3)->clear();
             QTest::keyClicks(e.gainEdit(3), "-6");
             QTest::keyClick(e.gainEdit(3), Qt::Key_Return);
         },
         gainWordAt, 220, 280},
        {"fader key", [](TfmMain& e) { QTest::keyClick(e.gainFader(3), Qt::Key_PageUp); },
         gainWordAt, 226, 280},
        {"fader drag to the top", [](TfmMain& e) { dragFader(e.gainFader(3), -200); }, gainWordAt,
         400, 280},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.edit(editor());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const PresetImage image = sim_.currentImage();
                return step.read(image, 2) == step.value && step.read(image, 3) == step.value;
            },
            5000))
            << "the processor holds the value for Out1 and Out2";
        EXPECT_EQ(step.read(sim_.currentImage(), 4), step.factory) << "Out3 is not in the group";
    }

    // A re-read brings back what the strips show.
    QSignalSpy reread(&editor().session().exchange(), &DeviceExchange::readFinished);
    editor().ReloadParameters();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reread.count() > 0; }, 20000));
    for (int ch : {2, 3}) {
        SCOPED_TRACE(ch);
        EXPECT_TRUE(editor().muteButton(ch)->isDown());
        EXPECT_TRUE(editor().phaseButton(ch)->isDown());
        EXPECT_EQ(editor().gainEdit(ch)->text(), "+12.0dB");
    }
    EXPECT_FALSE(editor().muteButton(4)->isDown());
}

// A leader's and an unlinked channel's edits send the one frame they always sent: the
// processor spreads a leader's over its group itself.
TEST_F(StripsLiveTest, ALeadersAndALoneChannelsEditsSendOneFrame) {
    linkOut2ToOut1(sim_);
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    pauseLevelPoll();
    ASSERT_TRUE(waitLinkIdle());
    sim_.clearLog();

    QTest::mouseClick(editor().muteButton(2), Qt::LeftButton);  // Out1, the leader
    QTest::mouseClick(editor().phaseButton(5), Qt::LeftButton); // Out4, alone
    QTest::keyClick(editor().gainFader(2), Qt::Key_Up);
    QTest::keyClick(editor().gainFader(5), Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([this] { return sim_.requestCount(Mcs::GAIN) == 2; }, 5000));
    ASSERT_TRUE(waitLinkIdle());
    std::vector<std::pair<int, BSTM>> sent;
    for (const SimLogEntry& e : sim_.log())
        if (e.code != Mcs::MCS_POLL) sent.emplace_back(e.code, e.payload);
    const std::vector<std::pair<int, BSTM>> expected = {
        {Mcs::MUTE, {2, 1}},
        {Mcs::POLARITY, {5, 1}},
        {Mcs::GAIN, {2, 281 & 0xFF, 281 >> 8}},
        {Mcs::GAIN, {5, 279 & 0xFF, 279 >> 8}},
    };
    EXPECT_EQ(sent, expected);
    const PresetImage image = sim_.currentImage();
    EXPECT_TRUE(mutedAt(image, 2) && mutedAt(image, 3)) << "the leader's mute reaches its group";
    EXPECT_EQ(gainWordAt(image, 3), 281);
}

// A drag on a follower while the processor answers slowly: each move hands over the
// follower's gain and its leader's, and what of the pair before still waits is replaced by
// the next one frame for frame, so the link carries the newest value, not every step.
TEST_F(StripsLiveTest, AFollowersDragIsCoalescedWhileTheLinkIsBusy) {
    linkOut2ToOut1(sim_);
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    pauseLevelPoll();
    ASSERT_TRUE(waitLinkIdle());
    SimFaults slow;
    slow.delayMs = 300;
    sim_.setFaults(slow);
    sim_.clearLog();

    QSignalSpy moves(editor().gainFader(3), &TrackBar::changed);
    dragFader(editor().gainFader(3), -40);
    ASSERT_GE(moves.count(), 20);
    const int last = editor().gainFader(3)->position() + 280;
    ASSERT_GT(last, 300) << "the drag moved the fader";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const PresetImage image = sim_.currentImage();
            return gainWordAt(image, 2) == last && gainWordAt(image, 3) == last;
        },
        10000));
    ASSERT_TRUE(waitLinkIdle());
    std::vector<BSTM> gains;
    for (const SimLogEntry& e : sim_.log())
        if (e.code == Mcs::GAIN) gains.push_back(e.payload);
    // The first move's follower frame written at once; every later move replaced what of the
    // pair before still waited, its follower's frame going to the back once the one before
    // had left: the newest leader's and follower's values, a frame more for each reply that
    // came while the drag went on.
    ASSERT_GE(gains.size(), 3u);
    EXPECT_LE(gains.size(), 6u) << "of " << moves.count() << " moves";
    EXPECT_EQ(gains.front().at(0), 3) << "the follower's frame first";
    std::map<int, BSTM> newest; // by channel byte
    for (const BSTM& g : gains) {
        ASSERT_TRUE(g.at(0) == 2 || g.at(0) == 3) << "only the follower's and its leader's";
        newest[g.at(0)] = g;
    }
    const std::uint8_t lo = std::uint8_t(last & 0xFF), hi = std::uint8_t(last >> 8);
    EXPECT_EQ(newest[2], (BSTM{2, lo, hi})) << "the leader's last frame carries the last value";
    EXPECT_EQ(newest[3], (BSTM{3, lo, hi})) << "and the follower's";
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
