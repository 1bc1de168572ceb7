/*
 * These tests check the serial protocol's code tables and the help built from them. Command rows
 * must be in strictly ascending code order with every text filled, and reply codes must be unique
 * and include the acknowledgement and level replies. Both languages' help must list every command
 * name and code. The English help must contain worked frames built by the frame code, and the hex
 * formatter is checked on its own.
 */
#include "dialogs/Rs232CodeTable.h"

#include "device/McsCodes.h"

#include <gtest/gtest.h>

#include <set>

using Rs232CodeTable::Language;

TEST(Rs232CodeTableTest, RowsAreCompleteAscendingAndUnique) {
    // Starting below zero lets a first command code of 0 pass the strictly-greater check.
    int last = -1;
    for (const auto& r : Rs232CodeTable::commands()) {
        SCOPED_TRACE(r.name);
        EXPECT_GT(int(r.code), last) << "ascending, no duplicates";
        last = r.code;
        for (const char* s : {r.name, r.dataEn, r.dataZh, r.replyEn, r.replyZh}) {
            // ASSERT ends the test on a null string before it is dereferenced.
            ASSERT_NE(s, nullptr);
            EXPECT_NE(*s, '\0');
        }
    }
    EXPECT_EQ(Rs232CodeTable::commands().size(), 38u);
    std::set<int> replyCodes;
    for (const auto& r : Rs232CodeTable::replies()) {
        SCOPED_TRACE(r.name);
        // insert reports false for a code already seen, which catches duplicate replies.
        EXPECT_TRUE(replyCodes.insert(r.code).second);
        EXPECT_NE(*r.contentEn, '\0');
        EXPECT_NE(*r.contentZh, '\0');
    }
    EXPECT_TRUE(replyCodes.count(Mcs::MCS_ACK));
    EXPECT_TRUE(replyCodes.count(Mcs::REPLY_LEVELS));
}

// The worked examples are built by the frame code, so they match the wire exactly.
TEST(Rs232CodeTableTest, ExamplesAreTheRealFrames) {
    const QString en = Rs232CodeTable::helpHtml(Language::English);
    EXPECT_TRUE(en.contains("10 02 00 01 01 10 10 03 11")) << "MCS_CONNECT to unit 1";
    EXPECT_TRUE(en.contains("10 02 00 01 04 34 02 18 01 10 03 2B")) << "GAIN, Out1, 0 dB";
}

TEST(Rs232CodeTableTest, BothLanguagesListEveryCode) {
    for (Language lang : {Language::English, Language::Chinese}) {
        const QString html = Rs232CodeTable::helpHtml(lang);
        for (const auto& r : Rs232CodeTable::commands()) {
            EXPECT_TRUE(html.contains(QString::fromUtf8(r.name))) << r.name;
            // Each code must appear in decimal in its own right-aligned cell, not only somewhere
            // in the text.
            EXPECT_TRUE(html.contains(QString("<td align=\"right\">%1</td>").arg(r.code)))
                << r.name;
        }
    }
    const QString zh = Rs232CodeTable::helpHtml(Language::Chinese);
    EXPECT_TRUE(zh.contains(QString::fromUtf8("串口设置")));
    // The Chinese help carries none of the English section headings.
    EXPECT_FALSE(zh.contains("Commands (PC to processor)"));
}

TEST(Rs232CodeTableTest, HexLine) {
    const std::uint8_t bytes[] = {0x10, 0x02, 0xAB, 0x0F};
    // Each byte is written as two upper-case hex digits, zero-padded and separated by single
    // blanks; no bytes give an empty string.
    EXPECT_EQ(Rs232CodeTable::hexLine(bytes), "10 02 AB 0F");
    EXPECT_EQ(Rs232CodeTable::hexLine({}), "");
}
