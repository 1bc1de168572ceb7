// The four band table variants: where their rules differ from the main table.

#include "display/BandTable.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(BandTableVariants, HalfDecibelGainTruncates) {
    // The hpLp and simple rules use 0.5 dB steps truncated toward zero: -1.7 dB becomes code -3,
    // read back as -1.5. Their text is the shortest form, so 1.3 shows as "1dB".
    for (auto rules : {BandTableRules::hpLp(), BandTableRules::simple()}) {
        BandTable t(rules);
        t.SetGainValue(0, -1.7);
        EXPECT_EQ(t.row(0).gainPosition, -3);
        EXPECT_EQ(t.GetGainValue(0), -1.5);
        EXPECT_TRUE(t.gainTyped(1, "1.7"));
        EXPECT_EQ(t.row(1).gainText, "1.5dB");
        EXPECT_TRUE(t.gainTyped(1, "1.3"));
        EXPECT_EQ(t.row(1).gainText, "1dB");
    }
}

TEST(BandTableVariants, ThreeSignificantDigitFrequencyRounding) {
    BandTable gain(BandTableRules::gain());
    BandTable allpass(BandTableRules::allpass());
    BandTable type8(BandTableRules::type8());
    // For 1337 Hz (x = 12.57), the gain rules give position 13, while allpass and type8 keep the
    // main table's 12.
    gain.SetFreqValue(0, 1337.0);
    allpass.SetFreqValue(0, 1337.0);
    type8.SetFreqValue(0, 1337.0);
    EXPECT_EQ(gain.row(0).frequencyPosition, 13);
    EXPECT_EQ(allpass.row(0).frequencyPosition, 12);
    EXPECT_EQ(type8.row(0).frequencyPosition, 12);
}

TEST(BandTableVariants, SimpleTableQSetterFiresNoChange) {
    BandTable t(BandTableRules::simple());
    int changes = 0;
    t.onChange = [&] { ++changes; };
    // Under the simple rules, SetQValue updates the text without firing onChange (code 30 shows
    // "2.20"), while the type and bypass setters still fire.
    t.SetQValue(0, 30);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(t.row(0).qText, "2.20");
    t.SetTypeValue(0, 2);
    EXPECT_EQ(changes, 1);
    t.SetBypassValue(0, true);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(t.GetBypassValue(0));
}

TEST(BandTableVariants, ChannelNumberLimits) {
    const struct {
        const char* name;
        BandTableRules rules;
        int rows;
        int changes;
    } rows[] = {
        {"gain", BandTableRules::gain(), 20, 1},
        {"type8", BandTableRules::type8(), 20, 1},
        {"hplp", BandTableRules::hpLp(), 15, 0},
        {"simple", BandTableRules::simple(), 15, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        BandTable t(r.rules);
        int changes = 0;
        t.onChange = [&] { ++changes; };
        // Asked for 20 rows, gain and type8 accept and fire once, while hplp and simple stop at 15
        // without firing.
        t.SetChannelNumber(20);
        EXPECT_EQ(t.GetChannelNumber(), r.rows);
        EXPECT_EQ(changes, r.changes);
    }
}

TEST(BandTableVariants, BypassOfTheRowAskedFor) {
    BandTable t(BandTableRules::hpLp());
    // The bypass goes to the row passed in, 9, not to the current row 4.
    t.SetNowIndex(4);
    t.SetBypassValue(9, true);
    EXPECT_TRUE(t.GetBypassValue(9));
    EXPECT_FALSE(t.GetBypassValue(4));
}

TEST(BandTableVariants, TypeListsAndInitialTexts) {
    const struct {
        const char* name;
        BandTableRules rules;
        std::size_t types;
        const char* bypass;
    } rows[] = {
        {"gain", BandTableRules::gain(), 5, "   BYPASS   "},
        {"hplp", BandTableRules::hpLp(), 5, "   BYPASS   "},
        {"type8", BandTableRules::type8(), 9, "   BYPASS   "},
        {"simple", BandTableRules::simple(), 3, "ByPass"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        BandTable t(r.rules);
        // CreateWnd fills each row's type list with the number of entries set by the rules and
        // selects type 1.
        t.CreateWnd();
        EXPECT_EQ(t.row(0).typeItems.size(), r.types);
        EXPECT_EQ(t.GetTypeValue(0), 1);
        EXPECT_EQ(t.rules().bypassCaption, r.bypass);
    }
    BandTable simple(BandTableRules::simple());
    EXPECT_EQ(simple.row(0).frequencyText, "1.00KHz");
    EXPECT_EQ(simple.row(0).qText, "1.26");
    EXPECT_EQ(simple.row(0).gainText, "0dB");
    EXPECT_EQ(simple.captions().size(), 5u);
    EXPECT_EQ(simple.rowNumberColor(10), simple.rowNumberColor(0));
    BandTable hplp(BandTableRules::hpLp());
    // Under the hplp rules, rows 13 and 14 get different number colours, while under the simple
    // rules rows 0 and 10 match.
    EXPECT_EQ(hplp.rowNumberColor(13), 0xC0C0C0u);
    EXPECT_EQ(hplp.rowNumberColor(14), 0x000000u);
}

TEST(BandTableVariants, SimpleTableSpinnerClick) {
    BandTable t(BandTableRules::simple());
    int changes = 0;
    t.onChange = [&] { ++changes; };
    // Spinner clicks set codes directly using the rules' steps, so gain -3 is -1.5 dB. Each click
    // marks the row current and fires once.
    t.spinnerClicked(2, BandTable::Spinner::Frequency, 18);
    EXPECT_EQ(t.row(2).frequencyText, "1.52KHz");
    t.spinnerClicked(2, BandTable::Spinner::Gain, -3);
    EXPECT_EQ(t.row(2).gainText, "-1.5dB");
    t.spinnerClicked(2, BandTable::Spinner::Q, 35);
    EXPECT_EQ(t.row(2).qText, "3.00");
    EXPECT_EQ(t.GetNowIndex(), 2);
    EXPECT_EQ(changes, 3);
}

TEST(BandTableVariants, SimpleTableLayout) {
    BandTable t(BandTableRules::simple());
    // 490 × 220 with 15 rows: column width 81, row height (220 − 15 − 30) / 16 = 10.
    EXPECT_EQ(t.columnWidth(), 81);
    EXPECT_EQ(t.rowHeight(), 10);
    EXPECT_EQ(t.row(0).frequencyEdit, (BandRect{40, 27, 81, 10}));
    // The spinner sits 2 inside the right edge of the frequency edit and 2 below its top, and is
    // one less than the row height tall.
    EXPECT_EQ(t.row(0).frequencySpin, (BandRect{40 + 81 - 22, 29, 20, 9}));
    t.SetChannelNumber(4); // repaints, but the size is unchanged
    EXPECT_TRUE(t.row(10).visible);
    // SetChannelNumber(4) alone left row 10 visible; only a new size followed by RePaint hides it.
    // At a height of 300 the label is 18 tall, and row 0 reports type 0.
    t.setSize(490, 300);
    t.RePaint();
    EXPECT_FALSE(t.row(10).visible);
    EXPECT_EQ(t.row(0).label.height, 18);
    EXPECT_EQ(t.GetTypeValue(0), 0);
}
