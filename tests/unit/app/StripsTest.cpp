// The main window's gain strips, level meters and editor services, driven through the real
// controls with every frame the window hands over recorded instead of sent.
#include "app/GainStrip.h"
#include "app/TfmMain.h"
#include "device/ChannelLayout.h"
#include "device/LUnitControl.h"
#include "device/McsCommands.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"
#include "platform/Environment.h"
#include "platform/LevelBar.h"
#include "platform/TrackBar.h"
#include "tests/RecordingMain.h"
#include "tests/SessionTestAccess.h"
#include "tests/TestFrames.h"

#include "tests/RecordingEnvironment.h"
#include <QAction>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using Sent = RecordingMain::Sent;

// Packs a gain frame's payload as channel, low byte, high byte; for example, word 400 (0x190) on
// channel 6 gives {6, 0x90, 0x01}.
BSTM gainPayload(int ch, int word) {
    return {std::uint8_t(ch), std::uint8_t(word & 0xFF), std::uint8_t(word >> 8)};
}

// The fixture is shared by every test here; m() is the main window under test, recording each
// frame it hands over in sent.
class StripsTest : public MainWindowFixture {
protected:
    LUnitControl& model() { return main_->model(); }
    // Sets the masks without keeping their frames.
    void link(std::initializer_list<std::pair<int, int>> masks) {
        // Bit n of a leader's mask stands for Out n+1 (channel n+2): 0x07 on channel 2 groups
        // channels 2, 3 and 4, and a follower's own mask is 0.
        for (auto [ch, mask] : masks)
            model().SetLinkMask(ch, std::uint16_t(mask));
        // Clearing afterwards leaves sent holding only the frames of the test's own steps.
        m().sent.clear();
    }
    // A frame from the open link, handed over as the link hands it (a reply time of 0).
    void linkFrame(const BSTM& frame) {
        // Goes through the session's link owner, so the frame takes the same dispatch path as a
        // frame arriving from the device.
        SessionTestAccess::linkOwner(m().session()).OnLinkFrame(frame, 0);
    }
    // The level poll asks each time its repeating timer runs out: with the timer idle, no
    // poll is on its way.
    bool levelPollStopped() {
        // A missing timer counts as not stopped.
        const auto* poll = m().session().findChild<QTimer*>("tmInLevelDet");
        // Both conditions must hold: the timer is idle, and no level request was recorded since
        // sent was last cleared.
        return poll && !poll->isActive() && m().sentWith(Mcs::MCS_GET_LEVELS).empty();
    }
};

enum class Commit { Enter, FocusOut };

// Each row is one typed-gain case: a start position, the text typed, how it is committed, and the
// fader position, edit text and sent word expected afterwards.
struct TypedCase {
    const char* name;
    int ch;
    int start; // fader position before typing
    const char* text;
    Commit commit;
    int position;            // fader position afterwards
    const char* shown;       // edit text afterwards
    std::optional<int> word; // gain word sent, nullopt: nothing sent
};

// From -20 dB up, one fader step is 0.1 dB; below -20 dB, one step is 0.5 dB, so -201 is -20.5 dB
// and -280 is -60 dB. The word sent is position + 280: -211 gives 69 and 120 gives 400. In these
// rows, a typed value between half-dB steps lands on the step nearer zero. Text that does not
// parse leaves the fader as it was, puts back the old text and sends nothing.
const TypedCase TypedCases[] = {
    {"half-dB step up", 0, 0, "-25.7dB", Commit::Enter, -211, "-25.5dB", 69},
    {"half-dB step down", 1, 0, "-25.3", Commit::FocusOut, -210, "-25.0dB", 70},
    {"just below -20", 2, 0, "-20.7", Commit::Enter, -201, "-20.5dB", 79},
    {"whole dB below -20", 3, 0, "-21", Commit::FocusOut, -202, "-21.0dB", 78},
    {"-70 clamped by the fader", 4, 0, "-70", Commit::Enter, -280, "-60.0dB", 0},
    {"-95 replaced by -60", 5, 0, "-95", Commit::FocusOut, -280, "-60.0dB", 0},
    {"15 clamped by the fader", 6, 0, "15", Commit::Enter, 120, "+12.0dB", 400},
    {"25 replaced by 12", 7, 0, "25", Commit::FocusOut, 120, "+12.0dB", 400},
    {"15 at +12 still sends", 2, 120, "15", Commit::Enter, 120, "+12.0dB", 400},
    {"one decimal kept, not rounded", 3, 0, "3.45", Commit::FocusOut, 34, "+3.4dB", 314},
    {"leading point", 4, 0, ".5", Commit::Enter, 5, "+0.5dB", 285},
    {"unit suffix", 5, 0, "-6dB", Commit::Enter, -60, "-6.0dB", 220},
    {"same value: nothing sent", 6, 30, "+3.0dB", Commit::Enter, 30, "+3.0dB", std::nullopt},
    {"empty", 0, 30, "", Commit::Enter, 30, "+3.0dB", std::nullopt},
    {"lone minus", 1, 30, "-", Commit::FocusOut, 30, "+3.0dB", std::nullopt},
    {"lone point", 2, 30, ".", Commit::Enter, 30, "+3.0dB", std::nullopt},
    {"point without digit", 3, 30, "5.", Commit::FocusOut, 30, "+3.0dB", std::nullopt},
    {"two points", 4, 30, "1.2.3", Commit::Enter, 30, "+3.0dB", std::nullopt},
    {"two minus signs", 5, 30, "--3", Commit::FocusOut, 30, "+3.0dB", std::nullopt},
    {"trailing minus", 6, 30, "3-", Commit::Enter, 30, "+3.0dB", std::nullopt},
    {"lone plus", 7, 30, "+", Commit::FocusOut, 30, "+3.0dB", std::nullopt},
    {"letters", 0, 30, "abc", Commit::Enter, 30, "+3.0dB", std::nullopt},
};

} // namespace

TEST_F(StripsTest, StripsCarryTheirNamesAndTags) {
    const char* faders[] = {"isGainInA",  "isGainInB",  "isGainOut1", "isGainOut2",
                            "isGainOut3", "isGainOut4", "isGainOut5", "isGainOut6"};
    // Channels 0 and 1 are the inputs A and B; channels 2 to 7 are Out1 to Out6, in the order of
    // the faders array.
    for (int ch = 0; ch < 8; ++ch) {
        SCOPED_TRACE(ch);
        auto* fader = m().findChild<TrackBar*>(faders[ch]);
        ASSERT_TRUE(fader);
        EXPECT_EQ(fader->tag(), ch);
        // Position -280 shows -60 dB and 120 shows +12 dB; the page size of 6 is what PageUp and
        // PageDown move.
        EXPECT_EQ(fader->minimum(), -280);
        EXPECT_EQ(fader->maximum(), 120);
        EXPECT_EQ(fader->pageSize(), 6);
        EXPECT_EQ(m().gainEdit(ch)->tag(), ch);
        EXPECT_EQ(m().phaseButton(ch)->tag(), ch);
        EXPECT_EQ(m().muteButton(ch)->tag(), ch);
        EXPECT_EQ(m().levelBar(ch)->tag(), ch);
        // Only the six output strips have a limit lamp.
        EXPECT_EQ(m().limitLamp(ch) != nullptr, ch >= 2);
        EXPECT_EQ(m().gainEdit(ch)->text(), "+0.0dB") << "filled from the factory model when shown";
    }
    EXPECT_EQ(m().label("lbGainOut3")->text(), "Out 3");
    EXPECT_EQ(m().label("lbShowMuteInB")->text(), "Mute");
    EXPECT_EQ(m().label("lbShowPhaseOut6")->text(), "Normal");
    EXPECT_EQ(m().label("lbShowGainOut1")->text(), "GAIN");
}

// Typed gains go through the real edit box, committed with Enter or by leaving the box.
TEST_F(StripsTest, TypedGainThroughTheEdit) {
    // Focus moves, and the focus-out commit, need the window to be the active one; otherwise
    // hasFocus stays false.
    m().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m()));
    for (const TypedCase& c : TypedCases) {
        SCOPED_TRACE(c.name);
        TrackBar* fader = m().gainFader(c.ch);
        EditBox* edit = m().gainEdit(c.ch);
        // With bulk update on, setting the start position and clearing the text send nothing, so
        // each row starts from a known fader with an empty box to type into.
        m().session().SetBulkUpdate(true);
        fader->setPosition(c.start);
        edit->setText(QString());
        m().session().SetBulkUpdate(false);
        // Drops anything the setup still recorded, so the checks below see only the commit's
        // frames.
        m().sent.clear();
        edit->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(edit->hasFocus());
        QTest::keyClicks(edit, c.text);
        if (c.commit == Commit::Enter)
            QTest::keyClick(edit, Qt::Key_Return);
        else
            fader->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(fader->position(), c.position);
        EXPECT_EQ(edit->text(), c.shown);
        // After the box is reformatted, the cursor sits at the end of the new text.
        EXPECT_EQ(edit->cursorPosition(), edit->text().size());
        const std::vector<Sent> gains = m().sentWith(Mcs::GAIN);
        if (c.word) {
            ASSERT_EQ(gains.size(), 1u);
            EXPECT_EQ(gains[0].payload, gainPayload(c.ch, *c.word));
            EXPECT_EQ(model().GetGain(c.ch), *c.word);
        } else {
            EXPECT_TRUE(gains.empty());
        }
        // A commit sends the gain frame at most and never any other command.
        EXPECT_EQ(m().sent.size(), gains.size()) << "no other frame";
        // Rows reuse channels, so dropping focus here makes the next row's setFocus a fresh
        // focus-in.
        edit->clearFocus();
    }
}

// Keys on the fader move it; each move shows the text and sends the gain word p + 280.
TEST_F(StripsTest, FaderMoveSendsTheGainWord) {
    // The moves run in order from position 0: Up gives 1, PageDown moves 6 down to -5, Home goes
    // to the minimum and End to the maximum.
    const struct {
        const char* name;
        int key;
        int position;
    } moves[] = {{"line up", Qt::Key_Up, 1},
                 {"page down", Qt::Key_PageDown, -5},
                 {"bottom", Qt::Key_Home, -280},
                 {"top", Qt::Key_End, 120}};
    // Channel 5 is Out4; before this test no link mask puts it in a group.
    TrackBar* fader = m().gainFader(5);
    for (const auto& mv : moves) {
        SCOPED_TRACE(mv.name);
        m().sent.clear();
        QTest::keyClick(fader, Qt::Key(mv.key));
        EXPECT_EQ(fader->position(), mv.position);
        ASSERT_EQ(m().sent.size(), 1u);
        EXPECT_EQ(m().sent[0].command, Mcs::GAIN);
        EXPECT_EQ(m().sent[0].payload, gainPayload(5, mv.position + 280));
        EXPECT_EQ(m().sent[0].queueFlag, 0) << "a newer gain may replace a waiting one";
        // The edit shows the same text that GainStrip::gainText builds from the new position.
        EXPECT_EQ(m().gainEdit(5)->text(), GainStrip::gainText(mv.position));
    }
}

// Out1 leads Out1..Out3: an edit on any member shows on every strip of the group and is
// stored for all of them. The processor applies it to the edited channel's own mask, 0 for a
// follower: a follower's edit names the follower, then the leader, as one edit; a leader's
// only itself, handed over alone.
TEST_F(StripsTest, LinkGroupStripsFollowTheEditedOne) {
    // Out1 (channel 2) leads, with Out2 and Out3 (channels 3 and 4) as followers.
    link({{2, 0x07}, {3, 0}, {4, 0}});
    // PageUp moves 0 to 6, which is word 286 and +0.6 dB on all three strips.
    QTest::keyClick(m().gainFader(3), Qt::Key_PageUp); // Out2, a follower
    for (int ch : {2, 3, 4}) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(m().gainFader(ch)->position(), 6);
        EXPECT_EQ(m().gainEdit(ch)->text(), "+0.6dB");
        EXPECT_EQ(model().GetGain(ch), 286);
    }
    EXPECT_EQ(m().gainFader(5)->position(), 0) << "Out4 is not in the group";
    EXPECT_EQ(model().GetGain(5), 280);
    // The follower's frame comes first, then the leader's.
    ASSERT_EQ(m().sent.size(), 2u) << "the mirrored faders send nothing";
    EXPECT_EQ(m().sent[0].payload, gainPayload(3, 286));
    EXPECT_EQ(m().sent[1].payload, gainPayload(2, 286));
    EXPECT_EQ(m().edits().size(), 1u) << "the follower's gain and its leader's go as one edit";
    // Mirroring the group must leave bulk update off afterwards, or later edits would store and
    // send nothing.
    EXPECT_FALSE(m().session().commands().IsBulkUpdate());

    m().sent.clear();
    // A click on a follower (Out3) sends two frames and a click on the leader (Out1) sends one, as
    // the three frames checked below show.
    QTest::mouseClick(m().muteButton(4), Qt::LeftButton);
    QTest::mouseClick(m().phaseButton(2), Qt::LeftButton);
    for (int ch : {2, 3, 4}) {
        SCOPED_TRACE(ch);
        EXPECT_TRUE(m().muteButton(ch)->isDown());
        EXPECT_TRUE(model().IsMuted(ch));
        EXPECT_TRUE(m().phaseButton(ch)->isDown());
        EXPECT_TRUE(model().GetPolarity(ch));
        EXPECT_EQ(m().label(ChannelLayout::controlName("lbShowPhase", ch))->text(), "Inverse");
    }
    EXPECT_FALSE(m().muteButton(5)->isDown());
    ASSERT_EQ(m().sent.size(), 3u);
    EXPECT_EQ(m().sent[0].command, Mcs::MUTE);
    EXPECT_EQ(m().sent[0].payload, (BSTM{4, 1}));
    EXPECT_EQ(m().sent[1].command, Mcs::MUTE);
    EXPECT_EQ(m().sent[1].payload, (BSTM{2, 1})) << "the leader's mute follows";
    EXPECT_EQ(m().sent[2].command, Mcs::POLARITY);
    EXPECT_EQ(m().sent[2].payload, (BSTM{2, 1})) << "the leader's own edit: one frame";
    ASSERT_EQ(m().edits().size(), 1u);
    EXPECT_EQ(m().edits()[0].size(), 2u) << "the two mutes go as one edit";
    EXPECT_EQ(m().sent[2].edit, 0) << "the leader's polarity is handed over alone";

    // A second click releases the whole group again.
    m().sent.clear();
    // The click here is on Out2, another follower; its frame comes first, then the leader's.
    QTest::mouseClick(m().muteButton(3), Qt::LeftButton);
    for (int ch : {2, 3, 4})
        EXPECT_FALSE(m().muteButton(ch)->isDown());
    ASSERT_EQ(m().sent.size(), 2u);
    EXPECT_EQ(m().sent[0].payload, (BSTM{3, 0}));
    EXPECT_EQ(m().sent[1].payload, (BSTM{2, 0}));
    EXPECT_EQ(m().edits().size(), 1u) << "the follower's mute and its leader's go as one edit";
}

// The preset file's follow-up runs the InA mute button's click action: its state is sent again.
TEST_F(StripsTest, MuteClickActionSendsTheButtonState) {
    // The click action reads the button's current down state instead of toggling it, so
    // setDown(true) makes it send mute on for channel 0.
    m().muteButton(0)->setDown(true);
    m().rzbMuteClick(0);
    ASSERT_EQ(m().sent.size(), 1u);
    EXPECT_EQ(m().sent[0].command, Mcs::MUTE);
    EXPECT_EQ(m().sent[0].payload, (BSTM{0, 1}));
}

// RefreshAll fills every strip and label from the model without sending anything.
TEST_F(StripsTest, RefreshAllShowsTheModelAndSendsNothing) {
    // The read after connecting learns the processor's current preset, U07.
    linkFrame(reply(1, Mcs::REPLY_PRESET_FLAGS, BSTM(30, 0)));
    linkFrame(reply(1, Mcs::REPLY_PRESET_NUMBER, {7}));
    // The values are stored with bulk update on so that storing them sends nothing; only
    // RefreshAll's effect on the views is tested.
    m().session().SetBulkUpdate(true);
    model().SetGain(0, 69);   // -25.5 dB
    model().SetGain(7, 400);  // +12 dB
    // Word 1000 would be position 720, above the fader's maximum of 120, so the fader is clamped
    // to 120.
    model().SetGain(3, 1000); // beyond the fader: shown at its top
    model().SetMute(1, 1);
    model().SetPolarity(6, 1);
    // A ten-byte name; the label shows it padded with spaces to 14 characters.
    model().SetPresetName(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("Stage left"), 10));
    m().session().SetBulkUpdate(false);
    m().sent.clear();

    m().RefreshAll(m().model());
    EXPECT_FALSE(m().session().commands().IsBulkUpdate());
    EXPECT_TRUE(m().sent.empty()) << "filling the strips sends nothing";
    EXPECT_EQ(m().gainFader(0)->position(), -211);
    EXPECT_EQ(m().gainEdit(0)->text(), "-25.5dB");
    EXPECT_EQ(m().gainEdit(7)->text(), "+12.0dB");
    EXPECT_EQ(m().gainFader(3)->position(), 120);
    EXPECT_TRUE(m().muteButton(1)->isDown());
    EXPECT_FALSE(m().muteButton(0)->isDown());
    EXPECT_TRUE(m().phaseButton(6)->isDown());
    // Channel 6 is Out5 with its polarity set; channel 5 (Out4) stays Normal.
    EXPECT_EQ(m().label("lbShowPhaseOut5")->text(), "Inverse");
    EXPECT_EQ(m().label("lbShowPhaseOut4")->text(), "Normal");
    EXPECT_EQ(m().label("lbPstNum")->text(), "Preset : U07");
    EXPECT_EQ(m().label("lbPstName")->text(), "Stage left    ");
}

// The bar positions expected on the two input meters and on the six output meters for one level
// value.
struct MeterCase {
    const char* name;
    int dB;
    int inputBar;
    int outputBar;
};

// Levels of -55 dB and below give an empty bar and -2 dB and above a full one; at -28 dB the input
// bars read 51 and the output bars 50.
const MeterCase MeterCases[] = {
    {"-60 is empty", -60, 0, 0},   {"-55 is empty", -55, 0, 0},   {"-54", -54, 1, 0},
    {"-28", -28, 51, 50},          {"-2 is full", -2, 100, 100},  {"-1 is full", -1, 100, 100},
    {"+10 is full", 10, 100, 100}, {"-128 is empty", -128, 0, 0},
};

// Crafted level replies through the reply dispatcher.
TEST_F(StripsTest, MetersFollowTheLevelReply) {
    for (const MeterCase& c : MeterCases) {
        SCOPED_TRACE(c.name);
        // Eight level bytes, each the level as a signed byte, then a ninth byte of 0 with no limit
        // bits set.
        BSTM payload(8, std::uint8_t(std::int8_t(c.dB)));
        payload.push_back(0);
        linkFrame(reply(1, Mcs::REPLY_LEVELS, payload));
        for (int ch = 0; ch < 8; ++ch)
            EXPECT_EQ(m().levelBar(ch)->position(), ch < 2 ? c.inputBar : c.outputBar) << ch;
    }
    // No reply in the table raises a message.
    EXPECT_TRUE(env_->messages.empty());
}

TEST_F(StripsTest, LimitLampNeedsTheBitAndACompressorRatio) {
    CompressorRecord limiting;
    // Any nonzero ratio index is enough; index 0 is ratio 1.0, which never lights a lamp.
    limiting.ratio = 3;
    m().session().SetBulkUpdate(true);
    model().SetCompressor(2, limiting); // Out1
    model().SetCompressor(4, limiting); // Out3
    m().session().SetBulkUpdate(false);
    // Limit bits for Out1, Out2 and Out6; Out2's and Out6's ratio is 1.0 (index 0).
    linkFrame(reply(1, Mcs::REPLY_LEVELS, {0, 0, 0, 0, 0, 0, 0, 0, 0x23}));
    const int lit[6] = {100, 0, 0, 0, 0, 0};
    for (int n = 0; n < 6; ++n)
        EXPECT_EQ(m().limitLamp(n + 2)->position(), lit[n]) << "Out" << n + 1;
    // Out3 limiting; Out1's bit cleared turns its lamp off.
    linkFrame(reply(1, Mcs::REPLY_LEVELS, {0, 0, 0, 0, 0, 0, 0, 0, 0x04}));
    EXPECT_EQ(m().limitLamp(2)->position(), 0);
    EXPECT_EQ(m().limitLamp(4)->position(), 100);
}

// A level reply shorter than 9 bytes is not read past its end; the meters keep their reading.
TEST_F(StripsTest, ShortLevelReplyKeepsTheMeters) {
    // This nine-byte reply sets InA to -28 dB (bar 51) and InB to 0 dB (full). The eight-byte and
    // empty replies after it must change neither bar.
    linkFrame(reply(1, Mcs::REPLY_LEVELS, {std::uint8_t(-28), 0, 0, 0, 0, 0, 0, 0, 0}));
    linkFrame(reply(1, Mcs::REPLY_LEVELS, {0, 0, 0, 0, 0, 0, 0, 0}));
    linkFrame(reply(1, Mcs::REPLY_LEVELS, {}));
    EXPECT_EQ(m().levelBar(0)->position(), 51);
    EXPECT_EQ(m().levelBar(1)->position(), 100);
    EXPECT_TRUE(env_->messages.empty());
}

TEST_F(StripsTest, ResetMetersBlanksEveryBarAndLamp) {
    CompressorRecord limiting;
    limiting.ratio = 15;
    m().session().SetBulkUpdate(true);
    for (int ch = 2; ch < 8; ++ch)
        model().SetCompressor(ch, limiting);
    m().session().SetBulkUpdate(false);
    // 0x3F sets all six limit bits, and every output has a ratio, so every lamp lights before the
    // reset.
    linkFrame(reply(1, Mcs::REPLY_LEVELS, {0, 0, 0, 0, 0, 0, 0, 0, 0x3F}));
    ASSERT_EQ(m().limitLamp(7)->position(), 100);
    // Starts the poll and then clears sent, so levelPollStopped checks only for requests sent
    // after StopMeters.
    m().session().StartMeters();
    m().sent.clear();
    m().session().StopMeters(); // what closing the link does
    EXPECT_TRUE(levelPollStopped()) << "the poll has stopped";
    for (int ch = 0; ch < 8; ++ch) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(m().levelBar(ch)->position(), 0);
        if (ch >= 2) {
            EXPECT_EQ(m().limitLamp(ch)->position(), 0);
        }
    }
}

TEST_F(StripsTest, LevelPollAsksWithTheCoalescingFlag) {
    m().session().SetDeviceId(9);
    m().sent.clear();
    m().session().StartMeters();
    // Waits up to 5 s for the repeating timer's first request.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m().sent.empty(); }, 5000));
    m().session().StopMeters();
    ASSERT_EQ(m().sent.size(), 1u);
    EXPECT_EQ(m().sent[0].unitId, 9);
    EXPECT_EQ(m().sent[0].command, Mcs::MCS_GET_LEVELS);
    EXPECT_TRUE(m().sent[0].payload.empty());
    // Queue flag 0 lets a newer level request replace one that is still waiting.
    EXPECT_EQ(m().sent[0].queueFlag, 0);
}

TEST_F(StripsTest, CompAndGateParametersChangeOneField) {
    const struct {
        int p;
        int v;
        // The records compare whole. A default record reads {0, 0, 49, 499, 220}, and each
        // parameter index changes one field; index 9 changes none yet still sends one frame.
        CompressorRecord expected;
    } comp[] = {
        {0, -20, {0, 0, 49, 499, 160}}, {1, 10, {0, 0, 10, 499, 220}},
        {2, 900, {0, 0, 49, 900, 220}}, {3, 15, {15, 0, 49, 499, 220}},
        {4, 6, {0, 6, 49, 499, 220}},   {9, 1, {0, 0, 49, 499, 220}},
    };
    for (const auto& c : comp) {
        SCOPED_TRACE(c.p);
        m().session().SetBulkUpdate(true);
        // Resetting with bulk update on stores the default record without sending, so each row
        // starts from it.
        model().SetCompressor(3, CompressorRecord{});
        m().session().SetBulkUpdate(false);
        m().sent.clear();
        m().SetCompParam(3, c.p, c.v);
        EXPECT_EQ(model().GetCompressor(3), c.expected);
        ASSERT_EQ(m().sentWith(Mcs::COMP).size(), 1u);
        // The first payload byte names the channel.
        EXPECT_EQ(m().sent[0].payload[0], 3);
    }
    const struct {
        int p;
        int v;
        // The gate records default to {0, 99, 99, 0}. Here parameter 0 stores -40 as 140, and the
        // compressor's parameter 0 stores -20 as 160; both fit an offset of 180.
        GateRecord expected;
    } gate[] = {{0, -40, {0, 99, 99, 140}},
                {1, 5, {5, 99, 99, 0}},
                {2, 300, {0, 300, 99, 0}},
                {3, 20, {0, 99, 20, 0}}};
    for (const auto& g : gate) {
        SCOPED_TRACE(g.p);
        m().session().SetBulkUpdate(true);
        model().SetGate(1, GateRecord{});
        m().session().SetBulkUpdate(false);
        m().sent.clear();
        m().SetGateParam(1, g.p, g.v);
        EXPECT_EQ(model().GetGate(1), g.expected);
        ASSERT_EQ(m().sentWith(Mcs::GATE).size(), 1u);
    }
}

// While the views are filled from the model (BulkUpdate), the editors' reloads store nothing.
TEST_F(StripsTest, CompAndGateParametersDuringRefreshStoreNothing) {
    // Taken before the calls, so the check below proves nothing was stored.
    const CompressorRecord comp = model().GetCompressor(5);
    const GateRecord gate = model().GetGate(0);
    m().session().SetBulkUpdate(true);
    m().SetCompParam(5, 3, 7);
    m().SetGateParam(0, 0, -10);
    m().session().SetBulkUpdate(false);
    EXPECT_EQ(model().GetCompressor(5), comp);
    EXPECT_EQ(model().GetGate(0), gate);
    EXPECT_TRUE(m().sent.empty());
}

TEST_F(StripsTest, CopyChannelOfEqualChannelsDoesNothing) {
    for (int online : {0, 1}) {
        SCOPED_TRACE(online);
        if (online)
            SessionTestAccess::GoOnlineWithoutHandshake(m().session());
        else
            m().session().GoOffline();
        // Channel 3 copied onto itself must leave the whole preset image as it was, online or
        // offline.
        const PresetImage before = model().GetImage();
        m().CopyChannel(3, 3, true);
        EXPECT_TRUE(m().sent.empty());
        // No acknowledgement is awaited; a stray one afterwards must not start a re-read.
        linkFrame(ack()); // no re-read waits for an acknowledgement
        EXPECT_TRUE(m().sent.empty());
        EXPECT_EQ(model().GetImage(), before);
    }
}

TEST_F(StripsTest, CopyChannelOnlineAsksTheProcessor) {
    SessionTestAccess::GoOnlineWithoutHandshake(m().session());
    m().CopyChannel(2, 5, false);
    linkFrame(ack());
    // With refresh false, the acknowledgement starts nothing.
    ASSERT_EQ(m().sent.size(), 1u) << "no re-read without refresh";
    EXPECT_EQ(m().sent[0].command, Mcs::MCS_COPY_CHANNEL);
    EXPECT_EQ(m().sent[0].payload, (BSTM{2, 5}));
    m().CopyChannel(0, 1, true);
    ASSERT_EQ(m().sent.size(), 2u);
    EXPECT_EQ(m().sent[1].command, Mcs::MCS_COPY_CHANNEL);
    EXPECT_EQ(m().sent[1].payload, (BSTM{0, 1}));
    // Queue flag 1 here, unlike the 0 on gain and level frames.
    EXPECT_EQ(m().sent[1].queueFlag, 1);
    linkFrame(ack());
    ASSERT_EQ(m().sent.size(), 3u);
    EXPECT_EQ(m().sent[2].command, Mcs::MCS_GET_PRESET_FLAGS)
        << "the copy's ack starts the re-read";
    // Online, only the processor copies; the model is re-read after the acknowledgement instead.
    EXPECT_EQ(model().GetGain(5), 280) << "the model is not touched";
}

// Offline the copy goes into every channel of the destination's group, then the views reload.
TEST_F(StripsTest, CopyChannelOfflineCopiesIntoTheGroup) {
    // 0x06 sets bits 1 and 2, so channel 3 (Out2) leads channels 3 and 4.
    link({{3, 0x06}, {4, 0}}); // Out2 leads Out2, Out3
    m().session().SetBulkUpdate(true);
    // Word 100 is fader position 100 - 280 = -180.
    model().SetGain(7, 100);
    model().SetMute(7, 1);
    m().session().SetBulkUpdate(false);
    // The destination, channel 4, is a follower, yet both members of its group get the copy.
    m().CopyChannel(7, 4, true);
    for (int ch : {3, 4}) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(model().GetGain(ch), 100);
        EXPECT_TRUE(model().IsMuted(ch));
        EXPECT_EQ(m().gainFader(ch)->position(), -180);
        EXPECT_TRUE(m().muteButton(ch)->isDown());
    }
    // Channel 2 is outside the group and keeps its default word of 280.
    EXPECT_EQ(model().GetGain(2), 280);
    EXPECT_TRUE(m().sent.empty());
    EXPECT_FALSE(m().session().commands().IsBulkUpdate());
}

TEST_F(StripsTest, ReloadParameters) {
    // Offline: the views reload from the model.
    m().session().SetBulkUpdate(true);
    model().SetGain(1, 300);
    m().session().SetBulkUpdate(false);
    m().ReloadParameters();
    // Word 300 is position 300 - 280 = 20.
    EXPECT_EQ(m().gainFader(1)->position(), 20);
    EXPECT_TRUE(m().sent.empty());
    // Online: the poll's acknowledgement starts the full re-read; the meters stop.
    SessionTestAccess::GoOnlineWithoutHandshake(m().session());
    // The meters run, so the test can check that the reload stops them.
    m().session().StartMeters();
    m().ReloadParameters();
    ASSERT_EQ(m().sent.size(), 1u);
    EXPECT_EQ(m().sent[0].command, Mcs::MCS_POLL);
    EXPECT_EQ(m().sent[0].queueFlag, 1);
    EXPECT_TRUE(levelPollStopped()) << "the meters stop for the re-read";
    m().sent.clear();
    linkFrame(ack());
    ASSERT_EQ(m().sent.size(), 1u);
    EXPECT_EQ(m().sent[0].command, Mcs::MCS_GET_PRESET_FLAGS)
        << "the poll's ack starts the re-read";
}

TEST_F(StripsTest, LinkServices) {
    // Through the window, setting a mask sends the mask frame and also stores it in the model.
    m().SetLinkMask(2, 0x05);
    ASSERT_EQ(m().sent.size(), 1u);
    EXPECT_EQ(m().sent[0].command, Mcs::MCS_LINK_MASK);
    EXPECT_EQ(model().GetLinkMask(2), 0x05);
    m().SetLinkMask(4, 0);
    // Channel 4 is Out3, bit 2 of 0x05, so as a follower it reports its leader's group.
    EXPECT_EQ(m().GetLinkGroup(4), 0x05) << "a follower belongs to its leader's group";
    EXPECT_EQ(m().GetLinkGroup(2), 0x05);
}

TEST_F(StripsTest, ConvertersAndNarrowText) {
    EXPECT_EQ(m().FreqToCode(1000), 170);
    EXPECT_EQ(m().GainToCode(-0.05), 120);
    EXPECT_EQ(m().QToCode(0.71), 10);
    EXPECT_DOUBLE_EQ(m().CodeToGain(240), 12.0);
    EXPECT_NEAR(m().CodeToFreq(300), 20158.7, 0.1);
    // The ASCII part of the text passes through unchanged.
    EXPECT_EQ(m().WideToAnsi(QString::fromUtf8("In A \u4E2D")), std::string("In A \xD6\xD0"));
}

// Switching the language re-captions the strip labels by the buttons' state at that moment.
TEST_F(StripsTest, LanguageSwitchRecaptionsTheStrips) {
    // InB's phase is set to Inverse before the switch, so the switch must pick each caption from
    // the button's state.
    QTest::mouseClick(m().phaseButton(1), Qt::LeftButton);
    m().menuItem("ChineseSimplified")->trigger();
    EXPECT_EQ(m().label("lbShowPhaseInB")->text(), QString::fromUtf8("反相"));
    EXPECT_EQ(m().label("lbShowPhaseInA")->text(), QString::fromUtf8("正相"));
    EXPECT_EQ(m().label("lbShowMuteOut2")->text(), QString::fromUtf8("静音"));
}
