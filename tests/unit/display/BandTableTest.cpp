// The band table's store: conversions and rounding rules, texts, the synchronous
// change event, the current-row highlight, layout and the table's own input.

#include "display/BandTable.h"
#include "display/BandConversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Frequencies lie on a geometric grid with position 0 at 1000 Hz. Each step multiplies by
// FreqStep, and the table keeps positions from -170 to 130.
double gridHz(double position) {
    return 1000.0 * std::pow(FreqStep, position);
}

// The fixture counts every onChange call, so each test can check how many times a setter reached
// the handler.
class BandTableTest : public ::testing::Test {
protected:
    BandTableTest() {
        table.onChange = [this] { ++changes; };
    }
    BandTable table;
    int changes = 0;
};

// The editors' tables as their forms set them up: 420 × 173, 7 rows.
BandTable editorTable(int& changes) {
    BandTable t;
    t.setSize(420, 173);
    // The handler is attached after setSize but before SetChannelNumber(7), so only the channel
    // change is counted, giving one call.
    t.onChange = [&changes] { ++changes; };
    t.SetChannelNumber(7);
    t.SetUpdownVisable(false);
    t.SetLabelColor(0x000001);
    t.SetEditBackColor(0xFFFFFF);
    t.SetBypassBackColor(0xC0C0C0);
    return t;
}

} // namespace

TEST_F(BandTableTest, EveryGridFrequencyComesBackExactly) {
    // Each exact grid frequency must land on its own position and read back bit-for-bit equal, not
    // just close, across the whole grid.
    for (int k = -170; k <= 130; ++k) {
        table.SetFreqValue(3, gridHz(k));
        ASSERT_EQ(table.row(3).frequencyPosition, k);
        ASSERT_EQ(table.GetFreqValue(3), gridHz(k)) << k;
    }
}

// The rows pin a cut-off above one half: fractions .55 and .57 go down, while .60 and .66 go up.
// Negatives mirror positives, and anything off the grid clamps to -170 or 130.
TEST_F(BandTableTest, FrequencyPositionRounding) {
    const struct {
        const char* name;
        double hz;
        int expected;
    } rows[] = {
        {"20 kHz (x = 129.66)", 20000.0, 130}, {"1005 Hz (x = 0.22)", 1005.0, 0},
        {"x = 3.55", gridHz(3.55), 3},         {"x = 3.60", gridHz(3.60), 4},
        {"x = -3.60", gridHz(-3.60), -4},      {"x = -3.55", gridHz(-3.55), -3},
        {"1337 Hz (x = 12.57)", 1337.0, 12},   {"above the grid", 90000.0, 130},
        {"below the grid", 1.0, -170},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        table.SetFreqValue(0, r.hz);
        EXPECT_EQ(table.row(0).frequencyPosition, r.expected);
    }
}

TEST_F(BandTableTest, FrequencyTextAndLastFrequency) {
    table.SetFreqValue(1, 1515.7);
    // The text and LastFrequency show the snapped grid frequency, not the input. 1515.7 Hz lands
    // on position 18, so both come from gridHz(18), and 100 Hz shows as 99.2 Hz.
    EXPECT_EQ(table.row(1).frequencyText, "1.52KHz");
    EXPECT_EQ(table.LastFrequency(), gridHz(18));
    table.SetFreqValue(1, 100.0);
    EXPECT_EQ(table.row(1).frequencyText, "99.2Hz");
}

// Design decision 6: no logarithm of 0, a negative or a non-finite frequency.
TEST_F(BandTableTest, FrequencyWithoutLogarithmKeepsThePosition) {
    table.SetFreqValue(2, gridHz(40));
    changes = 0;
    // Each of these inputs leaves position 40 in place, yet the setter still fires onChange,
    // giving four calls for four inputs.
    for (double hz : {0.0, -50.0, std::numeric_limits<double>::quiet_NaN(),
                      std::numeric_limits<double>::infinity()}) {
        table.SetFreqValue(2, hz);
        EXPECT_EQ(table.row(2).frequencyPosition, 40) << hz;
    }
    EXPECT_EQ(changes, 4);
}

TEST_F(BandTableTest, GainConversionsOfTheTwoSetters) {
    // SetGainValue truncates toward zero, so 1.27 dB gives code 12 and -1.27 gives -12, but its
    // text shows the input to one decimal, "1.3dB". SetEqParamValue rounds instead, giving 13 and
    // -13.
    table.SetGainValue(0, 1.27);
    EXPECT_EQ(table.row(0).gainPosition, 12);
    EXPECT_EQ(table.row(0).gainText, "1.3dB");
    table.SetGainValue(0, -1.27);
    EXPECT_EQ(table.row(0).gainPosition, -12);
    table.SetEqParamValue(0, 1000.0, 16, 1.27, 0, false);
    EXPECT_EQ(table.row(0).gainPosition, 13);
    table.SetEqParamValue(0, 1000.0, 16, -1.27, 0, false);
    EXPECT_EQ(table.row(0).gainPosition, -13);
    table.SetEqParamValue(0, 1000.0, 16, -1.2, 0, false);
    EXPECT_EQ(table.row(0).gainPosition, -12);
    EXPECT_EQ(table.row(0).gainText, "-1.2dB");
}

TEST_F(BandTableTest, EveryGainCodeComesBackThroughEitherSetter) {
    // Codes 0 to 240 cover -12.0 to 12.0 dB in 0.1 dB steps, with code 120 at 0 dB. Both setters
    // must recover every code, even though (code - 120) * 0.1 is usually not exact in binary.
    for (int code = 0; code <= 240; ++code) {
        const double db = (code - 120) * 0.1;
        table.SetGainValue(4, db);
        ASSERT_EQ(std::lround(table.GetGainValue(4) * 10) + 120, code);
        table.SetEqParamValue(4, 1000.0, 0, db, 0, false);
        ASSERT_EQ(table.row(4).gainPosition + 120, code);
    }
}

TEST_F(BandTableTest, QCodeIsTruncatedAndClampedAtLookup) {
    // 35.9 truncates to code 35, whose QTable entry prints as "3.00". A code above the range reads
    // back as 128, and a negative one as 0.4.
    table.SetQValue(5, 35.9);
    EXPECT_EQ(table.row(5).qPosition, 35);
    EXPECT_EQ(table.GetQValue(5), QTable[35]);
    EXPECT_EQ(table.row(5).qText, "3.00");
    table.SetQValue(5, 250.0); // design decision 3: a Q code above 100
    EXPECT_EQ(table.GetQValue(5), 128.0);
    table.SetQValue(5, -4.0);
    EXPECT_EQ(table.GetQValue(5), 0.4);
}

TEST_F(BandTableTest, NewTableTexts) {
    // A fresh table has 50 rows, and each row's frequency text is its row number rather than a
    // formatted frequency.
    for (int r : {0, 7, 49}) {
        EXPECT_EQ(table.row(r).qText, "0.40");
        EXPECT_EQ(table.row(r).gainText, "0.0dB");
        EXPECT_EQ(table.row(r).frequencyText, std::to_string(r));
    }
    EXPECT_EQ(table.GetChannelNumber(), 50);
    EXPECT_EQ(table.GetNowIndex(), 0);
    // On a fresh table, GetTypeValue(0) returns 1, which the message ties to the window being
    // created on first use.
    EXPECT_EQ(table.GetTypeValue(0), 1) << "the window is created on first need";
}

TEST_F(BandTableTest, EachSetterFiresChangeOnceAndSynchronously) {
    double seenHz = 0.0;
    // The handler reads the table back, which proves the new frequency is already stored when
    // onChange runs inside SetFreqValue.
    table.onChange = [&] {
        ++changes;
        seenHz = table.GetFreqValue(2);
    };
    table.SetFreqValue(2, gridHz(10));
    EXPECT_EQ(seenHz, gridHz(10)) << "the handler runs before the setter returns";
    table.SetGainValue(2, 3.0);
    table.SetQValue(2, 20);
    table.SetTypeValue(2, 3);
    table.SetBypassValue(2, true);
    EXPECT_EQ(changes, 5);
    // SetEqParamValue sets all five fields but fires only once. Its false bypass argument
    // overrides the earlier SetBypassValue(2, true).
    table.SetEqParamValue(2, 500.0, 30, -2.0, 4, false);
    EXPECT_EQ(changes, 6);
    EXPECT_EQ(table.GetTypeValue(2), 4);
    EXPECT_FALSE(table.GetBypassValue(2));
    EXPECT_EQ(table.GetQValue(2), QTable[30]);
}

TEST_F(BandTableTest, SetterInsideTheHandlerFiresItAgain) {
    // The nested setter re-enters and fires onChange a second time, and only the count check stops
    // endless recursion. The inner -6 dB wins because it is stored last.
    table.onChange = [&] {
        if (++changes == 1) table.SetGainValue(0, -6.0);
    };
    table.SetGainValue(0, 6.0);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(table.row(0).gainPosition, -60);
}

TEST_F(BandTableTest, BandsOutsideTheTableAreIgnored) {
    // The table holds rows 0 to 49, so 50, -1 and 99 change nothing and fire nothing. For those
    // rows the getters return 0.0 and false.
    table.SetFreqValue(50, 1000.0);
    table.SetGainValue(-1, 3.0);
    table.SetEqParamValue(99, 1000.0, 1, 1, 1, true);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(table.GetQValue(50), 0.0);
    EXPECT_FALSE(table.GetBypassValue(-1));
}

TEST_F(BandTableTest, TypeOutsideTheListIsNotSelected) {
    // The type list holds 0 to 6, so 7 and -1 are dropped and the earlier 2 stays selected.
    table.SetTypeValue(1, 2);
    table.SetTypeValue(1, 7); // design decision 3: band type above 6
    table.SetTypeValue(1, -1);
    EXPECT_EQ(table.GetTypeValue(1), 2);
}

TEST_F(BandTableTest, CurrentRowHighlight) {
    // Recolouring to NormalColor falls on the PrevIndex row. Here PrevIndex follows the index only
    // on calls made while that index is already current: after SetNowIndex(2) twice, and after
    // typeSelected(5) followed by SetNowIndex(5).
    table.SetNowIndex(2);
    EXPECT_EQ(table.row(2).editColor, BandTable::HighlightColor);
    table.SetNowIndex(2);     // PrevIndex is 0: row 0 keeps its colour, PrevIndex becomes 2
    table.typeSelected(5, 3); // marks row 5 without recolouring
    EXPECT_EQ(table.GetPrevIndex(), 2);
    EXPECT_EQ(table.GetNowIndex(), 5);
    // In a default table, a row's edit colour is 0 until the row is highlighted or recoloured.
    EXPECT_EQ(table.row(5).editColor, 0u);
    EXPECT_EQ(table.row(2).editColor, BandTable::HighlightColor);
    table.SetNowIndex(5);
    EXPECT_EQ(table.row(2).editColor, table.NormalColor());
    EXPECT_EQ(table.row(5).editColor, BandTable::HighlightColor);
    EXPECT_EQ(table.GetPrevIndex(), 5);
    table.SetColor(5, 0x123456);
    // With NowIndex and PrevIndex both at 5, a further SetNowIndex(5) keeps the custom colour from
    // SetColor.
    table.SetNowIndex(5);
    EXPECT_EQ(table.row(5).editColor, 0x123456u) << "a second SetNowIndex(5) changes nothing";
    // For the out-of-range -1, the PrevIndex row 5 goes back to NormalColor, while NowIndex stays
    // 5.
    table.SetNowIndex(-1);
    EXPECT_EQ(table.row(5).editColor, table.NormalColor());
    EXPECT_EQ(table.GetNowIndex(), 5);
}

TEST(BandTableBypass, ButtonColourFollowsTheFlagOnlyWithAHandler) {
    BandTable withHandler;
    withHandler.SetBypassBackColor(0xC0C0C0);
    withHandler.onChange = [] {};
    // With a handler attached, bypassing row 3 paints its button BypassOnColor and leaves row 4 at
    // the bypass back colour. Without a handler, the flag is stored but the colour is not touched.
    withHandler.SetBypassValue(3, true);
    EXPECT_EQ(withHandler.row(3).bypassColor, BandTable::BypassOnColor);
    EXPECT_EQ(withHandler.row(4).bypassColor, 0xC0C0C0u);

    BandTable without;
    without.SetBypassBackColor(0xC0C0C0);
    without.SetBypassValue(3, true);
    EXPECT_TRUE(without.GetBypassValue(3));
    EXPECT_EQ(without.row(3).bypassColor, 0xC0C0C0u);
}

TEST_F(BandTableTest, ChannelNumberIsLimitedAndFiresChange) {
    // The table already has 50 rows, yet 60 (clamped to 50) fires a change. A direct 50 does not
    // fire, 60 fires again, and 0 is raised to 1.
    table.SetChannelNumber(60);
    EXPECT_EQ(table.GetChannelNumber(), 50);
    EXPECT_EQ(changes, 1);
    table.SetChannelNumber(50);
    EXPECT_EQ(changes, 1);
    table.SetChannelNumber(60);
    EXPECT_EQ(changes, 2);
    table.SetChannelNumber(0);
    EXPECT_EQ(table.GetChannelNumber(), 1);
}

TEST(BandTableLayout, EditorTableIsLaidOutWithSevenRowsOfPeak) {
    int changes = 0;
    BandTable t = editorTable(changes);
    EXPECT_EQ(changes, 1) << "SetChannelNumber(7) already reaches the handler";
    // A width of 420 gives 70 per column, and a height of 173 with 7 rows gives 20 per row.
    EXPECT_EQ(t.columnWidth(), 70);
    EXPECT_EQ(t.rowHeight(), 20);
    for (int r = 0; r < 7; ++r) {
        SCOPED_TRACE(r);
        // Editor rows report type 0, where a default table's row reports 1.
        EXPECT_EQ(t.GetTypeValue(r), 0);
        EXPECT_EQ(t.row(r).typeItems.size(), 7u);
        EXPECT_EQ(t.row(r).bypassCaption, "   BYPASS   ");
        EXPECT_TRUE(t.row(r).visible);
    }
    // BandRect reads left, top, width, height. Row 1's label top is 43 (15 + 20 + 8) and its edits
    // sit at 42. Edit column k starts at 32 + 70k + 8(k + 1), giving 40, 118, 196 and 274, and the
    // bypass button starts 6 further right, at 358.
    EXPECT_EQ(t.row(1).label, (BandRect{12, 15 + 20 + 8, 20, BandTable::LabelHeight}));
    EXPECT_EQ(t.row(1).frequencyEdit, (BandRect{40, 42, 70, BandTable::EditHeight}));
    EXPECT_EQ(t.row(1).qEdit, (BandRect{32 + 70 + 16, 42, 70, BandTable::EditHeight}));
    EXPECT_EQ(t.row(1).gainEdit, (BandRect{32 + 140 + 24, 42, 70, BandTable::EditHeight}));
    EXPECT_EQ(t.row(1).typeList, (BandRect{32 + 210 + 32, 42, 78, 20}));
    EXPECT_EQ(t.row(1).bypassButton, (BandRect{32 + 280 + 46, 42, 56, BandTable::EditHeight}));
    EXPECT_EQ(t.captionRects()[0].left, 12);
    EXPECT_EQ(t.captionRects()[2], (BandRect{16 + 70 + 33, 15, 55, 20}));
    // Row 7 is past the count, so it is hidden, moved to HiddenTop and has no type selected (-1).
    EXPECT_FALSE(t.row(7).visible);
    EXPECT_EQ(t.row(7).frequencyEdit.top, BandTable::HiddenTop);
    EXPECT_EQ(t.row(7).typeIndex, -1);
}

TEST(BandTableInput, TypedFrequency) {
    const struct {
        const char* text;
        bool ok;
        int position;
        const char* shown;
    } rows[] = {
        {"1.5k", true, 18, "1.52KHz"},   {"1.5kHz", true, 18, "1.52KHz"},
        {"100hz", true, -100, "99.2Hz"}, {"0", false, 40, "2.52KHz"},
        {"1..2", false, 40, "2.52KHz"},  {"", false, 40, "2.52KHz"},
        {"0.0", false, 40, "2.52KHz"}, // design decision 6
        {"abc", false, 40, "2.52KHz"},   {"99999", true, 130, "20.16KHz"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        int changes = 0;
        BandTable t;
        t.onChange = [&] { ++changes; };
        t.SetFreqValue(3, gridHz(40));
        changes = 0;
        // Every input, accepted or rejected, marks row 3 current and fires onChange once. A
        // rejected entry keeps position 40 and redraws "2.52KHz". "1.5k" lands on 18, the same as
        // 1515.7 Hz, and 99999 clamps to 130.
        EXPECT_EQ(t.frequencyTyped(3, r.text), r.ok);
        EXPECT_EQ(t.row(3).frequencyPosition, r.position);
        EXPECT_EQ(t.row(3).frequencyText, r.shown);
        EXPECT_EQ(t.GetNowIndex(), 3);
        EXPECT_EQ(changes, 1);
    }
}

TEST(BandTableInput, TypedQAndGain) {
    BandTable t;
    // "200" is above the Q range and stops at code 100, shown as 128.00, while "0.2" stops at code
    // 0.
    EXPECT_TRUE(t.qTyped(0, "200", true));
    EXPECT_EQ(t.row(0).qPosition, 100);
    EXPECT_EQ(t.row(0).qText, "128.00");
    EXPECT_TRUE(t.qTyped(0, "0.2", true));
    EXPECT_EQ(t.row(0).qPosition, 0);
    EXPECT_TRUE(t.qTyped(0, "1", false));
    EXPECT_EQ(t.row(0).qPosition, 16);
    // A rejected "0" leaves the previous text "1.00", although IndexToQValue(16) is 1.01.
    EXPECT_FALSE(t.qTyped(0, "0", false));
    EXPECT_EQ(t.row(0).qText, "1.00");

    const struct {
        const char* text;
        bool ok;
        int position;
        const char* shown;
    } rows[] = {
        {"1.27dB", true, 12, "1.2dB"}, {"-3", true, -30, "-3.0dB"}, {"-15", true, -120, "-12.0dB"},
        {"20db", true, 120, "12.0dB"}, {"1.", false, 0, "0.0dB"},   {"-", false, 0, "0.0dB"},
        {"1-2-3", false, 0, "0.0dB"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        BandTable g;
        // Typed gain truncates and shows the stored step, so "1.27dB" gives code 12 and "1.2dB".
        // Values past ±12 dB clamp to ±120, and partial numbers such as "1." or "-" are rejected,
        // leaving 0.
        EXPECT_EQ(g.gainTyped(1, r.text), r.ok);
        EXPECT_EQ(g.row(1).gainPosition, r.position);
        EXPECT_EQ(g.row(1).gainText, r.shown);
    }
}

TEST(BandTableInput, BypassClickTogglesAndColours) {
    BandTable t;
    int changes = 0;
    t.onChange = [&] { ++changes; };
    t.SetBypassBackColor(0xC0C0C0);
    // Each click flips the flag, repaints the button and fires onChange.
    t.bypassClicked(2);
    EXPECT_TRUE(t.GetBypassValue(2));
    EXPECT_EQ(t.row(2).bypassColor, BandTable::BypassOnColor);
    t.bypassClicked(2);
    EXPECT_FALSE(t.GetBypassValue(2));
    EXPECT_EQ(t.row(2).bypassColor, 0xC0C0C0u);
    EXPECT_EQ(changes, 2);
}

TEST(BandConversions, Helpers) {
    const struct {
        double value;
        bool kHz;
        int code;
    } freqs[] = {
        {1.5, true, 188},    {1000, false, 170},
        {19.69, false, 0},   {20158, false, 300},
        {25000, false, 300}, {10, false, 0},
        {1005, false, 170},  {0, false, 0},
        {-5, false, 0},      {std::numeric_limits<double>::infinity(), false, 0},
    };
    for (const auto& f : freqs) {
        SCOPED_TRACE(f.value);
        // FreqToIndex returns position + 170 in the range 0 to 300, and the bool marks kHz input,
        // so 1.5 kHz is position 18, code 188. Zero, negative and infinite inputs give 0, and
        // 25000 Hz gives 300.
        EXPECT_EQ(FreqToIndex(f.value, f.kHz), f.code);
    }
    const struct {
        double q;
        int index;
    } qs[] = {{0.4, 0},     {1.0, 16}, {2.0, 28}, {10.0, 56},      {128.0, 100},
              {200.0, 100}, {0.1, 0},  {0.0, 0},  {QTable[21], 20}};
    for (const auto& q : qs) {
        SCOPED_TRACE(q.q);
        // QValueToIndex clamps to 0 to 100, and the exact table value QTable[21] maps to the index
        // below it, 20.
        EXPECT_EQ(QValueToIndex(q.q), q.index);
    }
    EXPECT_EQ(IndexToQValue(100), 128.0);
    EXPECT_EQ(IndexToQValue(0), 0.4);
    // The grid Q at code 16 is 1.01, even though QValueToIndex(1.0) gives 16.
    EXPECT_EQ(IndexToQValue(16), 1.01);
    EXPECT_EQ(IndexToQValue(50), 7.15);
    EXPECT_EQ(IndexToFreq(170), 1000.0);
    EXPECT_EQ(IndexToFreq(400), IndexToFreq(300));
    EXPECT_EQ(BandText::frequency(19.69), "19.7Hz");
    EXPECT_EQ(BandText::threeSignificant(1.594), "1.59");
    // threeSignificant rounds to three significant digits and prints two decimals, so 12.75
    // becomes 12.8 and then "12.80".
    EXPECT_EQ(BandText::threeSignificant(12.75), "12.80");
    EXPECT_EQ(BandText::threeSignificant(128.0), "128.00");
    EXPECT_EQ(BandText::shortest(0.0), "0");
    EXPECT_EQ(BandText::shortest(-1.5), "-1.5");
    // leadingNumber reads the number at the start of the text, so the comma ends it at 1 and
    // trailing letters are ignored.
    EXPECT_EQ(BandText::leadingNumber("1,5"), 1.0);
    EXPECT_EQ(BandText::leadingNumber("-2.25x"), -2.25);
}
