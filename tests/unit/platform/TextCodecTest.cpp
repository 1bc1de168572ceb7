/*
 * Checks the GBK text codec against fixed tables of text and bytes. WideToAnsi and AnsiToWide
 * convert between QString and GBK. The fixed-width helpers build the 8-byte channel field, the
 * 14-byte preset field and the 4-byte password. fitToBytes, dropUnencodable and dropControls shape
 * what is typed into a name box so that its GBK form fits and reads back unchanged. Byte results
 * are compared as space-separated hex pairs through hexFromString, so a failure shows the byte
 * that differs. The last test repeats two conversions under a comma-decimal locale.
 */
#include "platform/TextCodec.h"
#include "tests/CommaLocale.h"
#include "tests/TestHex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TextCodec;

namespace {

// The bytes of an encoded string as hex pairs.
std::string hexFromString(const std::string& s) {
    // Reinterprets the chars as unsigned bytes so that bytes above 0x7F, such as 0xD6, reach
    // hexFromBytes as 128..255 and not as negative chars; an empty string gives the empty hex
    // string the 'empty' cases expect.
    return hexFromBytes({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
}

// Copies all N bytes of a fixed-size field into a std::string, embedded NULs included, so the 00
// padding and the blank padding are compared too.
template <std::size_t N> std::string str(const std::array<std::uint8_t, N>& a) {
    return std::string(a.begin(), a.end());
}

// 中文 in GBK: D6 D0 CE C4; 输出 in GBK: CA E4 B3 F6.
const QString Chinese = QStringLiteral("中文");

} // namespace

// Characters GBK cannot hold each become one '?' (0x3F). A surrogate pair counts as one character
// here, so 'a😀b' gives three bytes, not four; a lone surrogate becomes '?' as well.
TEST(TextCodecTest, WideToAnsiEncodesGbk) {
    const struct {
        const char* name;
        QString text;
        const char* bytes;
    } cases[] = {
        {"ASCII", QStringLiteral("Out1"), "4F 75 74 31"},
        {"Chinese", Chinese, "D6 D0 CE C4"},
        {"mixed", QStringLiteral("A输出1"), "41 CA E4 B3 F6 31"},
        {"Latin letter GBK has", QStringLiteral("é"), "A8 A6"},
        {"euro sign is the single byte 0x80", QStringLiteral("€"), "80"},
        {"emoji becomes one '?'", QStringLiteral("a\U0001F600b"), "61 3F 62"},
        {"Hangul becomes '?'", QStringLiteral("한x"), "3F 78"},
        {"lone surrogate becomes '?'", QString(QChar(0xD800)) + QStringLiteral("z"), "3F 7A"},
        {"empty", QString(), ""},
    };
    for (const auto& c : cases) {
        // All cases share one EXPECT line, so the trace names the failing case.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hexFromString(WideToAnsi(c.text)), c.bytes);
    }
}

// Encoding and then decoding must give back the original text, both for ASCII and for names made
// partly or wholly of Chinese characters.
TEST(TextCodecTest, RoundTrips) {
    const QString texts[] = {
        QStringLiteral("Default Preset"), Chinese, QStringLiteral("舞台左 L-1"),
        QStringLiteral("中文中文中文中文中文中文中文中文中文中文中文中文中文中文中文中文")};
    for (const QString& t : texts) {
        // toStdString gives UTF-8, so the trace shows the Chinese text readably.
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(AnsiToWide(WideToAnsi(t)), t);
    }
    // A long text converts whole (the output buffer grows).
    const QString longText = QString(Chinese).repeated(5000);
    // 5000 repeats of the two-character 中文 make 10000 characters at two GBK bytes each, so 20000
    // bytes; any shorter result means the output was cut.
    EXPECT_EQ(WideToAnsi(longText).size(), 20000u);
    EXPECT_EQ(AnsiToWide(WideToAnsi(longText)), longText);
}

// Decoding never fails. A byte with no GBK meaning becomes '?', and so does a lead byte with no
// valid trail byte; decoding then goes on at the next byte. So D6 20 gives '? ' with the blank
// kept, and FF D6 D0 gives ?中.
TEST(TextCodecTest, BadBytesDecodeAsQuestionMarks) {
    const struct {
        const char* name;
        std::string bytes;
        QString text;
    } cases[] = {
        {"0x80 is the euro sign of the code page", std::string("a\x80z"), QStringLiteral("a€z")},
        {"0xFF alone", std::string("\xFF"), QStringLiteral("?")},
        {"lead byte cut at the end", std::string("ab\xD6"), QStringLiteral("ab?")},
        {"lead byte before a blank", std::string("\xD6 x"), QStringLiteral("? x")},
        {"valid after invalid", std::string("\xFF\xD6\xD0"), QStringLiteral("?中")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AnsiToWide(c.bytes), c.text);
    }
}

// Text that fills a field exactly gets no terminator, longer text is cut, and a two-byte character
// that would cross the limit is left out whole. Example: 'A中文中文' is 9 bytes. In the 8-byte channel
// field the last 文 (CE C4) would need bytes 8 and 9, so only 7 bytes are kept and one 00 pads the
// field.
TEST(TextCodecTest, FixedWidthNames) {
    const struct {
        const char* name;
        QString text;
        const char* channel; // 8 bytes, NUL-padded
        const char* preset;  // 14 bytes, blank-padded
    } cases[] = {
        {"short", QStringLiteral("Out1"), "4F 75 74 31 00 00 00 00",
         "4F 75 74 31 20 20 20 20 20 20 20 20 20 20"},
        {"exactly 8 bytes has no terminator", QStringLiteral("Subwoofe"), "53 75 62 77 6F 6F 66 65",
         "53 75 62 77 6F 6F 66 65 20 20 20 20 20 20"},
        {"long ASCII is cut", QStringLiteral("Left Main Speaker"), "4C 65 66 74 20 4D 61 69",
         "4C 65 66 74 20 4D 61 69 6E 20 53 70 65 61"},
        {"four Chinese characters fill 8 bytes", QStringLiteral("中文中文"),
         "D6 D0 CE C4 D6 D0 CE C4", "D6 D0 CE C4 D6 D0 CE C4 20 20 20 20 20 20"},
        {"a double-byte character is never split", QStringLiteral("A中文中文"),
         "41 D6 D0 CE C4 D6 D0 00", "41 D6 D0 CE C4 D6 D0 CE C4 20 20 20 20 20"},
        {"cut at 14 bytes keeps characters whole", QStringLiteral("A中文中文中文中文"),
         "41 D6 D0 CE C4 D6 D0 00", "41 D6 D0 CE C4 D6 D0 CE C4 D6 D0 CE C4 20"},
        {"empty", QString(), "00 00 00 00 00 00 00 00",
         "20 20 20 20 20 20 20 20 20 20 20 20 20 20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hexFromString(str(channelNameBytes(c.text))), c.channel);
        EXPECT_EQ(hexFromString(str(presetNameBytes(c.text))), c.preset);
    }
}

// gbkCutLength gives the longest prefix, up to max, that splits no two-byte character. For A中文 (41
// D6 D0 CE C4), max 2 would end between D6 and D0, so it backs off to 1. Max 4 backs off to 3, and
// any max of 5 or more gives the whole 5.
TEST(TextCodecTest, CutLengthKeepsCharactersWhole) {
    const std::string gbk = "\x41\xD6\xD0\xCE\xC4"; // A中文
    const struct {
        std::size_t max;
        std::size_t cut;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 5}, {99, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.max);
        EXPECT_EQ(gbkCutLength(gbk, c.max), c.cut);
    }
    // A stray lead byte at the very end counts as one byte.
    EXPECT_EQ(gbkCutLength("ab\xD6", 3), 3u);
}

// nameFromBytes decodes up to the first NUL, or the whole buffer when there is none. It trims no
// blanks, and a lead byte cut off by the NUL decodes as '?'.
TEST(TextCodecTest, NamesFromBytesStopAtTheFirstNul) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        QString text;
    } cases[] = {
        {"NUL-padded", {'I', 'n', 'A', 0, 0, 0, 0, 0}, QStringLiteral("InA")},
        {"8 bytes without terminator",
         {'S', 'u', 'b', 'w', 'o', 'o', 'f', 'e'},
         QStringLiteral("Subwoofe")},
        {"bytes after a NUL are not shown", {'A', 0, 'B', 'C', 0, 0, 0, 0}, QStringLiteral("A")},
        {"Chinese", {0xD6, 0xD0, 0xCE, 0xC4, 0, 0, 0, 0}, Chinese},
        {"blank-padded preset name keeps its blanks",
         {'D', 'e', 'f', 'a', 'u', 'l', 't', ' ', ' ', ' ', ' ', ' ', ' ', ' '},
         QStringLiteral("Default       ")},
        {"cut double-byte character shows '?'",
         {'A', 0xD6, 0, 0, 0, 0, 0, 0},
         QStringLiteral("A?")},
        {"empty", {}, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An exact-size buffer: AddressSanitizer catches any read past the name.
        EXPECT_EQ(nameFromBytes(c.bytes), c.text);
    }
}

// A password must be exactly four ASCII characters, with letters upper-cased ('ab1z' gives 41 42
// 31 5A). Three or five characters, no characters, a non-ASCII character or a tab all give an
// empty optional.
TEST(TextCodecTest, Passwords) {
    const struct {
        const char* name;
        QString text;
        const char* bytes; // nullptr: refused
    } cases[] = {
        {"digits", QStringLiteral("3719"), "33 37 31 39"},
        {"letters are upper-cased", QStringLiteral("ab1z"), "41 42 31 5A"},
        {"punctuation", QStringLiteral("A-!~"), "41 2D 21 7E"},
        {"too short", QStringLiteral("123"), nullptr},
        {"too long", QStringLiteral("12345"), nullptr},
        {"empty", QString(), nullptr},
        {"non-ASCII", QStringLiteral("12中4"), nullptr},
        {"control character", QStringLiteral("12\t4"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = passwordBytes(c.text);
        // nullptr in the table marks a text that must be refused.
        if (c.bytes == nullptr) {
            EXPECT_FALSE(p.has_value());
        } else {
            // ASSERT and not EXPECT, because the next line dereferences the optional, which is
            // undefined when it is empty.
            ASSERT_TRUE(p.has_value());
            EXPECT_EQ(hexFromString(str(*p)), c.bytes);
        }
    }
}

// A name box keeps what fits in the processor's bytes: what was typed or pasted last (just
// before the caret) goes first, by whole characters, then the end.
TEST(TextCodecTest, FitToBytesCutsWholeCharactersFromWhatWasTypedLast) {
    const struct {
        const char* name;
        QString text;
        qsizetype cursor;
        std::size_t maxBytes;
        QString fitted;
        qsizetype fittedCursor;
    } cases[] = {
        {"fits", QStringLiteral("Rock"), 4, 14, QStringLiteral("Rock"), 4},
        {"exactly full", QStringLiteral("中文中文中文中"), 7, 14, QStringLiteral("中文中文中文中"),
         7},
        {"eighth Chinese letter typed at the end", QStringLiteral("中文中文中文中文"), 8, 14,
         QStringLiteral("中文中文中文中"), 7},
        {"eleven Chinese letters pasted", QStringLiteral("一二三四五六七八九十百"), 11, 14,
         QStringLiteral("一二三四五六七"), 7},
        {"channel name pasted", QStringLiteral("A左主扩声音"), 6, 8, QStringLiteral("A左主扩"), 4},
        {"a letter typed in the middle of a full box", QStringLiteral("ABX左主扩"), 3, 8,
         QStringLiteral("AB左主扩"), 2},
        {"odd byte left over: the half character is not kept", QStringLiteral("ABC左主扩"), 6, 8,
         QStringLiteral("ABC左主"), 5},
        {"pasted in the middle: the paste is cut, the rest kept", QStringLiteral("Ab声音左右cd"), 6,
         8, QStringLiteral("Ab声音cd"), 4},
        {"nothing before the caret: cut from the end", QStringLiteral("声音左右低"), 0, 8,
         QStringLiteral("声音左右"), 0},
        {"a character GBK lacks counts as its '?'", QStringLiteral("ABCDEFG\U0001F600"), 9, 8,
         QStringLiteral("ABCDEFG\U0001F600"), 9},
        {"no pair is split", QStringLiteral("ABCDEFGH\U0001F600"), 10, 8,
         QStringLiteral("ABCDEFGH"), 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // fitToBytes first takes whole characters away from just before the cursor, then from the
        // end, until the GBK form fits. The cursor moves back by what was taken before it.
        // Example: 'ABX左主扩' with cursor 3 and 8 bytes is 9 bytes long, so the X goes and the
        // cursor becomes 2. Cursors count UTF-16 units, so an emoji counts 2 toward the cursor but
        // only 1 byte (its '?').
        const FittedText f = fitToBytes(c.text, c.cursor, c.maxBytes);
        EXPECT_EQ(f.text, c.fitted);
        EXPECT_EQ(f.cursor, c.fittedCursor);
        // In every case the GBK form of the fitted text must fit the limit.
        EXPECT_LE(WideToAnsi(f.text).size(), c.maxBytes);
    }
}

// A name box takes only characters GBK holds, each whole: the rest of the text and the caret stay
// as they were. What is kept comes back from the processor's bytes unchanged.
TEST(TextCodecTest, DropUnencodableTakesOutWholeCharactersGbkLacks) {
    // A high surrogate code unit used alone, with no low half after it.
    const QString highHalf(QChar(0xD83D));
    const struct {
        const char* name;
        QString text;
        qsizetype cursor;
        QString kept;
        qsizetype keptCursor;
    } cases[] = {
        {"all encodable", QStringLiteral("A?é中 1"), 3, QStringLiteral("A?é中 1"), 3},
        {"two pairs and what GBK holds", QStringLiteral("A\U0001F600\U00020000é中"), 7,
         QStringLiteral("Aé中"), 3},
        {"pasted: the letters GBK lacks go", QStringLiteral("Live\U0001F3B5Mix Ä"), 11,
         QStringLiteral("LiveMix "), 8},
        {"a pair typed in the middle", QStringLiteral("AB\U0001F600中文"), 4,
         QStringLiteral("AB中文"), 2},
        {"after the caret too", QStringLiteral("\U0001F600AB\U0001F600"), 3, QStringLiteral("AB"),
         1},
        {"a lone first half", "AB" + highHalf, 3, QStringLiteral("AB"), 2},
        {"a lone second half", QString(QChar(0xDE00)) + "AB", 1, QStringLiteral("AB"), 0},
        {"nothing left", QStringLiteral("\U0001F600"), 2, QString(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every character GBK lacks is taken out, a surrogate pair as one. The cursor moves back
        // by the UTF-16 units taken out before it: in 'AB😀中文' with cursor 4, the pair before the
        // caret goes and the cursor becomes 2. A literal '?' typed in the text stays, as the first
        // case shows.
        const FittedText kept = dropUnencodable(c.text, c.cursor);
        EXPECT_EQ(kept.text, c.kept);
        EXPECT_EQ(kept.cursor, c.keptCursor);
        // The round trip shows that what is kept encodes with no '?' put in its place.
        EXPECT_EQ(AnsiToWide(WideToAnsi(kept.text)), kept.text) << "stored as shown";
    }
}

// A name holds no control character: a line break, a tab, a carriage return, the other C0 and
// C1 codes, DEL and the line and paragraph separators go, the caret moving with what goes
// before it; everything else stays, a pair of halves whole.
TEST(TextCodecTest, DropControlsLeavesOutEveryControlCharacter) {
    const struct {
        const char* name;
        QString text;
        qsizetype cursor;
        QString kept;
        qsizetype keptCursor;
    } cases[] = {
        {"a copied cell's line break", QStringLiteral("L=R 主=副\nXY"), 10,
         QStringLiteral("L=R 主=副XY"), 9},
        {"tab and CR LF around the caret", QStringLiteral("A\tB\r\nC"), 2, QStringLiteral("ABC"),
         1},
        {"NUL, DEL, C1 and the separators",
         QString(QChar(0)) + "A" + QChar(0x7F) + QChar(0x85) + "B" + QChar(0x2028) + QChar(0x2029),
         7, QStringLiteral("AB"), 2},
        {"no control: kept as it is", QStringLiteral("Kick \U0001F600 中"), 4,
         QStringLiteral("Kick \U0001F600 中"), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Example: 'A\tB\r\nC' with the cursor at 2, just after the tab. The tab before the caret
        // and the CR LF after it go, which gives ABC with the cursor at 1.
        const FittedText kept = dropControls(c.text, c.cursor);
        EXPECT_EQ(kept.text, c.kept);
        EXPECT_EQ(kept.cursor, c.keptCursor);
    }
}

// The codec must not follow the process locale (file names, names for the processor).
TEST(TextCodecTest, SameBytesUnderACommaLocale) {
    CommaLocale locale;
    // ASSERT stops the test with the reason when the locale could not be set, so the checks below
    // do not pass without having run under a comma locale.
    ASSERT_TRUE(locale.active()) << "cannot test under a comma-decimal locale: "
                                 << locale.problem();
    // The same bytes as the 'mixed' case of the first test, now under the comma locale.
    EXPECT_EQ(hexFromString(WideToAnsi(QStringLiteral("A输出1"))), "41 CA E4 B3 F6 31");
    EXPECT_EQ(AnsiToWide("\xD6\xD0\xCE\xC4"), Chinese);
}
