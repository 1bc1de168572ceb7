// What the main window's compressor and gate setters make of an edit in their windows: one
// frame of the whole record, stored into the link group, and the marking of the group's
// windows, which their activation reloads. The windows on a recording main window.
#include "tests/unit/editors/dynamics/DynamicsFixture.h"

#include "device/McsCodes.h"
#include "device/McsCommands.h"
#include "editors/dynamics/DynamicsEntry.h"
#include "platform/UpDown.h"
#include "tests/unit/dialogs/DialogTestSupport.h"

#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Builds the payload a compressor frame for channel ch should carry, using the same command type
// the setters send. Tests therefore compare whole payloads rather than single fields.
BSTM compPayload(int ch, const CompressorRecord& r) {
    CM_MCS_COMP f(1, static_cast<std::uint8_t>(ch), r);
    return f.GetPayload();
}

// The same for a gate frame, so typed or dragged gate edits are checked byte for byte against the
// stored record.
BSTM gatePayload(int ch, const GateRecord& r) {
    CM_MCS_GATE f(1, static_cast<std::uint8_t>(ch), r);
    return f.GetPayload();
}

// The windows' services, their model and the recorded frames on a recording main window.
struct MainHost {
    EditorServices& services() { return *guard.main; }
    LUnitControl& model() { return *guard.main->Model; }
    // BulkUpdate is held as 1 or 0 on the recording main window; the tests also set it directly
    // through m().
    void setBulk(bool on) { guard.main->BulkUpdate = on ? 1 : 0; }
    void clearSent() { guard.main->sent.clear(); }
    bool quiet() const { return guard.main->sent.empty(); }
    RecordingMain& m() { return *guard.main; }
    std::vector<RecordingMain::Sent> framesOf(std::uint8_t code) { return m().sentWith(code); }
    MainGuard guard;
};

// The windows on a recording main window: its setters and its marking of the link group.
class DynamicsSettersTest : public DynamicsFixtureOn<MainHost> {};

} // namespace

// The stored words map to shown values like this: threshold word 120 shows -30.0dB because (120 -
// 180) / 2 = -30, and its slider position is 120 - 180 = -60. Ratio index 9 shows "4.0". Attack
// word 49 shows " 50" and release word 999 shows "1000", so those boxes show one more than the
// word.
TEST_F(DynamicsSettersTest, CompressorLoadFillsControlsWithoutSendingAndMarksTheGroup) {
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

// BulkUpdate is on while the link masks are set and off again before the edits, because each step
// expects its edit to send a frame.
TEST_F(DynamicsSettersTest, CompressorEditsSendTheWholeRecordAndMarkTheLinkGroup) {
    loadUnderBulk(c1);
    m().BulkUpdate = 1;
    model().SetLinkMask(2, 0b11); // Out1 leads Out2
    model().SetLinkMask(3, 0);
    m().BulkUpdate = 0;
    struct Step {
        const char* name;
        std::function<void()> act;
        std::function<void(CompressorRecord&)> expect;
        const char* shown; // the edited box afterwards
        int box;
    };
    // The steps share one expected record and run in order, so each step changes only its own
    // field. The slider at 1000 is capped at word 220 (+20 dB), and Home gives word 0 (-90 dB).
    // Typed -12.7 becomes word 155, shown as (155 - 180) / 2 = -12.5dB. Typed release 0 is raised
    // to word 9, shown as "10".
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
        // Both marks are cleared before each step so that each step's own marking of the link
        // group is what gets checked.
        c1.RefreshPending = c2.RefreshPending = 0;
        s.act();
        s.expect(expected);
        const auto frames = framesOf(Mcs::COMP);
        // Each edit sends exactly one COMP frame holding the whole record for channel 2, and
        // stores the same record for channel 3, which follows it.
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

// Found by fuzzing: "1.7" was read as 1.7000000000000002 and selected 2.0 : 1, so leaving
// the box with its text unchanged moved the ratio and sent it.
TEST_F(DynamicsSettersTest, EveryRatioTextSelectsItsOwnRatio) {
    loadUnderBulk(c1);
    // Every ratio index below LimiterIndex is tried. Typing its own text must select that index.
    // Typing the same text again must send nothing, since the ratio has not moved.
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

// Attack position 998 is the top and is shown as "999". Stepping up there keeps the position but
// still sends the record once, and leaves Updating at 0.
TEST_F(DynamicsSettersTest, SpinAtTheLimitSendsTheRecordAgainAndKeepsTheValue) {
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

// Mask 0b11 on channel 0 makes InA lead InB. gB's threshold bar at -40 becomes word -40 + 180 =
// 140. That record is sent for channel 1 and stored for channel 0, and both windows are marked.
TEST_F(DynamicsSettersTest, ActivationReloadsLinkedEditsAndSendsOncePerChangedField) {
    m().BulkUpdate = 1;
    model().SetLinkMask(0, 0b11); // InA leads InB
    model().SetLinkMask(1, 0);
    m().BulkUpdate = 0;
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
    // Activating gA reloads the stored record: the moved threshold shows (140 - 180) / 2 = -20.0dB
    // and one frame goes out for channel 0. The reload marks gA again, so a second activation
    // sends nothing and clears the mark.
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

TEST_F(DynamicsSettersTest, GateFactoryLoadAndTypedValues) {
    loadUnderBulk(gA);
    EXPECT_EQ(text(gA, GP::Threshold), "-90.0dB");
    EXPECT_EQ(text(gA, GP::Attack), "  1");
    EXPECT_EQ(text(gA, GP::Release), "100");
    EXPECT_EQ(text(gA, GP::Hold), "100");
    expectPoints(gA.plot(), 0, {{20, 20}, {-90, -90}, {-90, -100}});
    expectPoints(gA.plot(), 1, {{-89.8, -90.4}});
    EXPECT_EQ(gA.RefreshPending, 1) << "attack and release moved from their design positions";

    // The cases run in order on gA, so whether a case sends depends on the ones before it. "-90"
    // after "-95" stays at -180 and sends nothing, and "50MS" after "50ms" leaves hold at 49 and
    // sends nothing. The threshold stops at position 0 (+0.0dB). Attack and hold run from 1 to
    // 999, and release from 10 to 3000.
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
        // The index is taken only when frames exist, so a failed size check above cannot also read
        // past an empty list.
        if (c.sends && !framesOf(Mcs::GATE).empty()) {
            EXPECT_EQ(framesOf(Mcs::GATE)[0].payload, gatePayload(0, model().GetGate(0)));
        }
    }
    // The last threshold case leaves position 0, which is word 0 + 180 = 180. The last hold case
    // leaves word 49.
    EXPECT_EQ(model().GetGate(0).threshold, 180);
    EXPECT_EQ(model().GetGate(0).hold, 49);
    expectPoints(gA.plot(), 0, {{20, 20}, {0, 0}, {0, -100}});
}

// Threshold word 200 lies above the 180 top and shows as +0.0dB. Attack 1200 puts its bar at 998
// while its box still shows 1201. Once the window is marked, activation stores the limited words
// 180 and 998 and sends one frame for each of the two moved fields.
TEST_F(DynamicsSettersTest, GateOutOfRangeWordsShowLimitedAndAreStoredOnActivation) {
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
