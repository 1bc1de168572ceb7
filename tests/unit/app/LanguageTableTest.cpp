/*
 * Checks the language tables. A table is the lines of a text whose first line is a heading;
 * translate() finds the first line equal to the key, ignoring case, and returns the line after it.
 * Any line can match, texts included, and a key with no match, or with no line after it, returns
 * the heading. The built-in English and Chinese tables are checked against a golden list of keys
 * and exact texts, which is also the full key set each table must hold. Unknown language names are
 * served by the English table.
 */
#include "app/LanguageTable.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringDecoder>

namespace {

// Both built-in tables start with this line, so it is what any missing or empty key returns from
// them.
const QString Heading = QStringLiteral("//---------------------- Menu ------------------------");

// A small table with the shapes that trip a lookup: a key that is a prefix of another, a
// repeated key, a text with blanks around it, and a key on the last line without a text.
const char* const SampleTable = "//--- head ---\n"
                                "SID_ONE\n"
                                "One\n"
                                "SID_ONE_TWO\n"
                                "One two\n"
                                "SID_DUP\n"
                                "first\n"
                                "SID_DUP\n"
                                "second\n"
                                "SID_SPACES\n"
                                "  padded  \n"
                                "SID_LAST\n";

// One lookup in the sample table: a trace label, the key as passed, and the text expected back.
struct TranslateCase {
    const char* name;
    const char* key;
    const char* expected;
};

// A golden key with its English and Chinese texts, compared with exact equality, including blanks,
// spelling and %1/%2 placeholders.
struct GoldenText {
    const char* key;
    const char* english;
    const char* chinese;
};

// Every key the program looks up, with its exact texts.
const GoldenText Golden[] = {
    {"SID_FILE", "File", "文件"},
    {"SID_OPEN", "Open", "打开PC的预设文件"},
    {"SID_SAVE", "Save", "保存预设文件到PC"},
    {"SID_UPLOAD", "Upload", "整机数据上传到PC"},
    {"SID_DOWNLOAD", "Download", "由PC下传整机数据"},
    {"SID_RETRUN_FACTORY", "Factory Default", "机器恢复出厂设置"},
    {"SID_EXIT", "Exit", "取消"},
    {"SID_BLOCK", "Diagram", "信号流程"},
    {"SID_DISCONNECT", "Disconnect", "断开机器"},
    {"SID_CONNECT", "Connect", "连接机器"},
    {"SID_CONNECT_HELP", "Connect Help", "连机步骤说明"},
    {"SID_LOCK", "Lock", "机器锁"},
    {"SID_LOCK_SETUP", "Lock", "密码设定"},
    {"SID_SETTING", "Setting", "设定"},
    {"SID_SET_ID", "Setting ID", "设定 ID"},
    {"SID_SET_NETWORK", "Setting IP", "IP设定"},
    {"SID_CH_NAME_LIST", "Channel Name", "通道名称"},
    {"SID_TEST_TONE", "Test Tone", "测试音"},
    {"SID_LINK", "Link", "链结"},
    {"SID_COPY", "Copy", "复制"},
    {"SID_LANGUAGE", "语言", "Language"},
    {"SID_CHINESE_SIMPLIFIED", "中文", "中文"},
    {"SID_CHINESE_TRODITIONAL", "Troditional Chinese", "Troditional Chinese"},
    {"SID_ENGLISH", "English", "English"},
    {"SID_HELP", "Help", "帮助"},
    {"SID_RS232_CODE", "RS232 Code Table", "232通讯协议代码表"},
    {"SID_ABOUT", "About", "关于"},
    {"SID_ONLINE", "Online", "已连机"},
    {"SID_OFFLINE", "Offline", "未连机"},
    {"SID_PRESET", "Preset :", "预设 :"},
    {"SID_BT_STORE", "Store", "保存"},
    {"SID_BT_RECALL", "Recall", "调用"},
    {"SID_PHASE_ON", "Inverse", "反相"},
    {"SID_PHASE_OFF", "Normal", "正相"},
    {"SID_MUTE", "Mute", "静音"},
    {"SID_BD_MATRIX", "MATRIX", "矩阵混音"},
    {"SID_BD_GAIN", "GAIN", "增益"},
    {"SID_BD_GATE", "GATE", "噪声"},
    {"SID_BD_HPF", "HP", "低切"},
    {"SID_BD_LPF", "LP", "高切"},
    {"SID_BD_PEQ", "PEQ", "均衡"},
    {"SID_BD_PHASE", "PHASE", "相位"},
    {"SID_BD_XOVER", "XOVER", "分频"},
    {"SID_BD_COMP", "COMP", "压缩"},
    {"SID_BD_DELAY", "DELAY", "延迟"},
    {"SID_BD_MUTE", "MUTE", "静音"},
    {"SID_IP_SCAN", "IP Scan", "IP搜索"},
    {"SID_LINK_TITLE", "Link Selection", "链结选择"},
    {"SID_PARAM_KEY", "Frequency  ( ← / → )      Q(＋/－)     Gain (  ↑ / ↓  )",
     "频率 ( ← / → )     频宽(＋/－)     增益 (  ↑ / ↓  )"},
    {"SID_EQ_BAND", "PEQ Band", "均衡"},
    {"SID_EQ_FREQ", "Frequency", "频率"},
    {"SID_EQ_BW", "Q", "Q值"},
    {"SID_EQ_GAIN", "Gain", "增益"},
    {"SID_EQ_TYPE", "Type", "類型"},
    {"SID_EQ_BYPASS", "Bypass", "旁路"},
    {"SID_HPF", "HighPass", "低切"},
    {"SID_HLP_FREQ", "Frequency", "頻率"},
    {"SID_HLP_SLOP", "Slope", "斜率"},
    {"SID_LPF", "LowPass", "高切"},
    {"SID_SHOW_ALL_EQ", "SHOW ALL EQ", "显示所有EQ参数"},
    {"SID_RESET_EQ", "EQ Reset", "EQ 重置"},
    {"SID_BYPASS_EQ", "EQ Bypass", "EQ 旁路"},
    {"SID_UNIT_MS", "ms", "毫秒"},
    {"SID_UNIT_M", "m", "米"},
    {"SID_UNIT_FT", "ft", "英尺"},
    {"SID_OUT_DELAY", "Output Delay", "输出延迟"},
    {"SID_IN_PEQ", "Parametric EQ & Highpass/Lowpass Filter", "均衡器 & 高低切"},
    {"SID_OUT_PEQ", "Parametric EQ & Crossover", "均衡器 & 分频器"},
    {"SID_GATE", "Noise Gate", "噪声门"},
    {"SID_COMP", "Compressor", "压缩器"},
    {"SID_COMP_THRESHOLD", "Threshold", "阀值"},
    {"SID_COMP_ATTACK", "Attack", "启动"},
    {"SID_COMP_RELEASE", "Release", "恢复"},
    {"SID_COMP_RATIO", "Ratio", "比例"},
    {"SID_COMP_KNEE", "Knee", "拐点"},
    {"SID_COMP_HOLD", "Hold", "保持"},
    {"SID_EQ_TYPE0", "Peak", "参量均衡"},
    {"SID_EQ_TYPE1", "Low Shelf", "低架滤波"},
    {"SID_EQ_TYPE2", "High Shelf", "高架滤波"},
    {"SID_EQ_TYPE3", "Low Pass", "高切滤波"},
    {"SID_EQ_TYPE4", "High Pass", "低切滤波"},
    {"SID_EQ_TYPE5", "Allpass1", "移相1阶"},
    {"SID_EQ_TYPE6", "Allpass2", "移相2阶"},
    {"SID_PEQRST", "Information", "提示"},
    {"SID_PEQRST_RESET", "Are you sure to RESET EQ ?", "您确定要重置均衡吗 ?"},
    {"SID_PEQRST_OK", "OK", "确定"},
    {"SID_PEQRST_CANCEL", "Cancel", "取消"},
    {"SID_SET", "Set", "设定"},
    {"SID_INPUT_ID", " Input ID Number", " 输入 ID"},
    {"SID_MANU_NETWORK", "Manual Setting", "手动设定"},
    {"SID_AUTO_NETWORK", "Auto Setting", "自动设定"},
    {"SID_IP_ADDRESS", " Input IP Address", " 输入 IP 位址"},
    {"SID_NUMBER", "Number :", "ID 位址:"},
    {"SID_TEST_TITLE", "Input Signal Select", "输入讯号选择"},
    {"SID_ANALOG_IN", "Analog Input", "类比输入"},
    {"SID_PINK_IN", "Pink Noise", "粉红噪音"},
    {"SID_WHITE_IN", "White Noise", "白噪音"},
    {"SID_SINE_IN", "Sine Wave", "弦波"},
    {"SID_COPY_TITLE", "Channel Copy", "参数复制"},
    {"SID_PST_NAME", "Name", "预设名称"},
    {"SID_PST_NUM", "Number", "预设代码"},
    {"SID_CH_NAME", "Channel Name", "通道名称"},
    {"SID_START_SCAN", "Scaning", "重新搜索"},
    {"SID_DEMO", "Demo", "演示模式"},
    {"SID_SCAN_NET", "Scan Ethernet", "搜索网口"},
    {"SID_SCAN_USB", "Scan USB", "搜索USB"},
    {"SID_SCAN", "Scaning", "搜索"},
    {"SID_EXIT_QUIT", "Are you sure to quit ?", "您确定要退出吗 ?"},
    {"SID_EXIT_OK", "OK", "确定"},
    {"SID_EXIT_CANCEL", "Cancel", "取消"},
    {"SID_NAME", "    Name", "    名称"},
    {"SID_RECALL_PRESET", "Recall Preset", "调用预设"},
    {"SID_SAVE_PRESET", "Store Preset", "保存预设"},
    {"SID_CANCEL", "Cancel", "取消"},
    {"SID_LOCK_TITLE", "Lock Setting", "操作锁设定"},
    {"SID_LOCK_PASSWORD", "Lock Password", "密码设定"},
    {"SID_UNLOCK_TITLE", "UnLock Setting", "操作锁设定"},
    {"SID_UNLOCK_PASSWORD", "UnLock Password", "解锁密码"},
    {"SID_ID_NUMBER_ERROR", "ID Setting Error", "ID设定超出范围"},
    {"SID_PROCESS", "Process", "处理"},
    {"SID_UPLOAD_PRESET", "Upload preset now , please wait...", "上传预设中 , 请稍候..."},
    {"SID_DOWNLOAD_PRESET", "Download preset now , please wait...", "下载预设中 , 请稍候..."},
    {"SID_STORE_PRESET", "Store preset now , please wait...", "存储预设中 , 请稍候..."},
    {"SID_LOAD_PRESET", "Load preset now , please wait...", "调用预设中 , 请稍候..."},
    {"SID_UPLOAD_PARAMETER", "Upload parameters now , please wait...", "上传参数中 , 请稍候..."},
    {"SID_NO_DEVICE", "No Device found.", "未发现USB硬件，确认进入演示模式。"},
    {"SID_LINK_BROKEN", "Link Broken", "软件已断开连机"},
    {"SID_CHANGES_NOT_CONFIRMED_ONE",
     "Not confirmed (it may have been applied): %1. Check it after reconnecting.",
     "未确认（可能已生效）：%1。重新连接后请检查此项。"},
    {"SID_CHANGES_NOT_CONFIRMED_MANY",
     "Not confirmed (they may have been applied): %1. Check them after reconnecting.",
     "未确认（可能已生效）：%1。重新连接后请检查这些项目。"},
    {"SID_CHANGES_NOT_SENT_ONE", "Not sent: %1. Repeat it after reconnecting.",
     "未发送：%1。重新连接后请重新操作此项。"},
    {"SID_CHANGES_NOT_SENT_MANY", "Not sent: %1. Repeat them after reconnecting.",
     "未发送：%1。重新连接后请重新操作这些项目。"},
    {"SID_CHANGES_SEPARATOR", ", ", "、"},
    {"SID_CHANGES_PRESETS_EMPTIED",
     "Not finished: %1. The processor's stored presets were emptied, and one of them may be half "
     "written. Repeat it after reconnecting.",
     "未完成：%"
     "1。处理器中保存的预设已被清空，其中一个可能只写入了一半。重新连接后请重新操作此项。"},
    {"SID_CHANGES_NO_FILE_WRITTEN", "Not finished: %1. No file was written.",
     "未完成：%1。未写入任何文件。"},
    {"SID_CHANGES_NOT_READ_BACK_ONE",
     "The processor has it: %1. The screen may still show the settings from before it until the "
     "next connect reads them.",
     "处理器已执行：%1。下次连接读取之前，画面可能仍显示此前的设置。"},
    {"SID_CHANGES_NOT_READ_BACK_MANY",
     "The processor has them: %1. The screen may still show the settings from before them until "
     "the next connect reads them.",
     "处理器已执行：%1。下次连接读取之前，画面可能仍显示这些操作之前的设置。"},
    {"SID_CHANGE_GAIN", "%1 gain", "%1 增益"},
    {"SID_CHANGE_MUTE", "%1 mute", "%1 静音"},
    {"SID_CHANGE_POLARITY", "%1 polarity", "%1 相位"},
    {"SID_CHANGE_DELAY", "%1 delay", "%1 延迟"},
    {"SID_CHANGE_PEQ", "%1 EQ band %2", "%1 均衡 第%2段"},
    {"SID_CHANGE_EQ_BYPASS", "%1 EQ bypass", "%1 均衡旁通"},
    {"SID_CHANGE_HIGH_PASS", "%1 high-pass", "%1 低切"},
    {"SID_CHANGE_LOW_PASS", "%1 low-pass", "%1 高切"},
    {"SID_CHANGE_COMP", "%1 compressor", "%1 压缩"},
    {"SID_CHANGE_GATE", "%1 gate", "%1 噪声门"},
    {"SID_CHANGE_MATRIX", "%1 matrix", "%1 矩阵混音"},
    {"SID_CHANGE_LINK", "%1 link", "%1 链结"},
    {"SID_CHANGE_CHANNEL_NAME", "%1 name", "%1 通道名称"},
    {"SID_CHANGE_COPY", "%1 copied from %2", "%1 复制自 %2"},
    {"SID_CHANGE_STORE", "preset %1 store", "预设 %1 保存"},
    {"SID_CHANGE_RECALL", "preset %1 recall", "预设 %1 调用"},
    {"SID_CHANGE_DOWNLOAD", "preset %1 download", "预设 %1 下传"},
    {"SID_CHANGE_PRESET_NAME", "preset name", "预设名称"},
    {"SID_CHANGE_UNIT_DOWNLOAD", "unit download", "整机数据下传"},
    {"SID_CHANGE_UNIT_UPLOAD", "unit upload", "整机数据上传"},
    {"SID_CHANGE_UNIT_FILE_DOWNLOAD", "unit download of %1", "整机文件 %1 下传"},
    {"SID_CHANGE_LINK_SELECTION", "link selection", "链结选择"},
    {"SID_CHANGE_PRESET_FILE", "preset file %1", "预设文件 %1"},
    {"SID_CHANGE_UNIT_INFO", "unit information", "整机资料"},
    {"SID_CHANGE_LOCK", "panel lock", "机器锁"},
    {"SID_CHANGE_TEST_TONE", "test tone", "测试音"},
    {"SID_CHANGES_AT_CLOSE", "The link closed before the processor confirmed every change.",
     "连接已关闭，处理器未确认全部修改。"},
    {"SID_FILE_SAVE_AS", "Save As", "另存为"},
    {"SID_FILE_SAVED_AS", "The file will be saved as %1.", "文件将保存为 %1。"},
    {"SID_FILE_EXISTS", "%1 already exists.", "%1 已存在。"},
    {"SID_FILE_REPLACE", "Do you want to replace it?", "您想要替换它吗？"},
    {"SID_FILE_NOT_SAVED", "%1 was not saved: %2.", "%1 未能保存：%2。"},
    {"SID_FILE_OLD_KEPT", "The file that was there is kept unchanged.", "原有的文件保持不变。"},
    {"SID_FILE_CANNOT_OPEN", "It cannot be opened: %1.", "无法打开：%1。"},
    {"SID_FILE_WRONG_SIZE_PRESET", "A preset file is %1 bytes; this one is %2.",
     "预设文件应为 %1 字节，此文件为 %2 字节。"},
    {"SID_FILE_WRONG_SIZE_UNIT", "A unit file is %1 bytes; this one is only %2.",
     "整机数据文件应为 %1 字节，此文件只有 %2 字节。"},
    {"SID_FILE_WRONG_TAG_PRESET", "It is not a ZX417 preset file.", "此文件不是 ZX417 预设文件。"},
    {"SID_FILE_WRONG_TAG_UNIT", "It is not a ZX417 unit file.", "此文件不是 ZX417 整机数据文件。"},
    {"SID_NAME_NO_CONTROL", "A name takes no line break or tab.", "名称中不能有换行或制表符。"},
    {"SID_NAME_NOT_STORED", "The processor cannot store %1 in a name.",
     "处理器无法在名称中保存%1。"},
    {"SID_NAME_FULL", "The name is full: %1 bytes, a Chinese character takes 2.",
     "名称已满：最多 %1 字节，一个汉字占 2 字节。"},
    {"SID_FILE_REASON_NOT_FOUND", "the file does not exist", "文件不存在"},
    {"SID_FILE_REASON_NO_SPACE", "the disk is full", "磁盘空间不足"},
    {"SID_FILE_REASON_PERMISSION", "permission denied", "没有权限"},
    {"SID_FILE_REASON_READ_ONLY", "the disk is read-only", "磁盘为只读"},
    {"SID_FILE_REASON_FOLDER_MISSING", "the folder does not exist", "文件夹不存在"},
    {"SID_FILE_REASON_OTHER", "the system reported an error", "系统发生错误"},
    {"SID_SENDING_CHANGES", "Sending changes now , please wait...", "发送修改中 , 请稍候..."},
    {"SID_INFO_TITLE", "Information", "讯息"},
    {"SID_INFO_CON_FIRST", "You Must Connect First !!", "请先连接机台 !!"},
    {"SID_INFO_NO_SAVE_EXIST", "No Saving Preset Exist !!", "无预设可上传 !!"},
    {"SID_INFO_ERROR_FILE", "Open File Error !!", "开启档案错误 !!"},
    {"SID_INFO_ERROR_UNIT", "Unit's Type Error !!", "机台型号不符 !!"},
    {"SID_INFO_ERROR_VERSION", "Unit's Version Error !!", "硬件版本不符 !!"},
    {"SID_INFO_ERROR_DOWNLAOD", "Download File Error !!", "下载档案不符 !!"},
    {"SID_INFO_LOCK_CODE_SIZE", "The Lock Password Must Be 4 Characters !!",
     "锁定密码必须为 4 个字符 !!"},
};

// Every literal in this file is UTF-8, so the Chinese expectations reach QString unchanged.
QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Both helpers return references to the built-in tables, so the key-set test can loop over their
// addresses.
const LanguageTable& english() {
    return LanguageTable::builtIn(q(LanguageName::English));
}
const LanguageTable& chinese() {
    return LanguageTable::builtIn(q(LanguageName::ChineseGB));
}

} // namespace

TEST(LanguageTableTest, TranslateFollowsTheLookupRules) {
    // The sample lines by index: 0 heading, 1 SID_ONE, 2 One, 3 SID_ONE_TWO, 4 One two, 5 SID_DUP,
    // 6 first, 7 SID_DUP, 8 second, 9 SID_SPACES, 10 the padded text, 11 SID_LAST.
    const LanguageTable table = LanguageTable::fromText(q(SampleTable));
    const TranslateCase cases[] = {
        {"exact key", "SID_ONE", "One"},
        {"lower case key", "sid_one", "One"},
        {"mixed case key", "Sid_One_Two", "One two"},
        {"prefix of a key is not a key", "SID_ON", "//--- head ---"},
        {"longer than a key is not a key", "SID_ONE_TWO_", "//--- head ---"},
        {"key with a blank around it", " SID_ONE", "//--- head ---"},
        {"first occurrence wins", "SID_DUP", "first"},
        {"blanks belong to the text", "SID_SPACES", "  padded  "},
        // Every line takes part in the search, texts included; no text equals a real key.
        {"a text line matches too", "FIRST", "SID_DUP"},
        {"missing key gives the first line", "SID_NOWHERE", "//--- head ---"},
        {"empty key gives the first line", "", "//--- head ---"},
        // Read past the end in the original; here it counts as a missing key.
        {"key on the last line has no text", "SID_LAST", "//--- head ---"},
    };
    for (const TranslateCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(table.translate(q(c.key)), q(c.expected));
    }
}

TEST(LanguageTableTest, EmptyTableNeverFails) {
    const LanguageTable empty;
    // A table with no lines has no heading either, so any key, the empty one included, yields an
    // empty QString rather than a failure.
    EXPECT_EQ(empty.translate(QStringLiteral("SID_EXIT")), QString());
    EXPECT_EQ(empty.translate(QString()), QString());
    // Empty text gives no key/text entries at all.
    EXPECT_TRUE(LanguageTable::fromText(QString()).entries().empty());
}

// Each text must give the heading, one key and one text, whatever the line ending. A byte order
// mark must not stay on the first line, and a CR must not stay on the text.
TEST(LanguageTableTest, TextIsSplitIntoWholeLines) {
    const struct {
        const char* name;
        const char* text;
        // The expected line count: an empty line after the last break counts, but the break that
        // ends the text does not start another line.
        qsizetype lines;
    } cases[] = {
        {"LF", "//h\nSID_A\n text \n", 3},
        {"CRLF", "//h\r\nSID_A\r\n text \r\n", 3},
        {"no final line break", "//h\nSID_A\n text ", 3},
        {"byte order mark", "\xEF\xBB\xBF//h\nSID_A\n text \n", 3},
        {"closing empty line kept", "//h\nSID_A\n text \n\n", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LanguageTable table = LanguageTable::fromText(q(c.text));
        EXPECT_EQ(table.lines().size(), c.lines);
        EXPECT_EQ(table.lines().first(), QStringLiteral("//h"));
        // Looked up in lower case, so case-insensitive matching is tested along the way; the
        // blanks around the text are kept.
        EXPECT_EQ(table.translate(QStringLiteral("sid_a")), QStringLiteral(" text "));
        // The trailing empty line in the last case adds a line but no entry.
        ASSERT_EQ(table.entries().size(), 1u);
        // The entry key keeps the table's upper-case spelling even though the lookup used lower
        // case.
        EXPECT_EQ(table.entries()[0].key, QStringLiteral("SID_A"));
    }
}

TEST(LanguageTableTest, BuiltInTablesHoldEveryKeyWithItsExactTexts) {
    // Each golden key must translate to its exact text in both tables; a key missing from a table
    // would come back as the heading instead.
    for (const GoldenText& g : Golden) {
        SCOPED_TRACE(g.key);
        EXPECT_EQ(english().translate(q(g.key)), q(g.english));
        EXPECT_EQ(chinese().translate(q(g.key)), q(g.chinese));
    }
}

// Checks the shape of both built-in tables' entries, then compares their key sets with the golden
// keys.
TEST(LanguageTableTest, BuiltInTablesHoldTheSameKeysAndNothingElse) {
    QSet<QString> expected;
    for (const GoldenText& g : Golden)
        expected.insert(q(g.key));
    for (const LanguageTable* table : {&english(), &chinese()}) {
        QSet<QString> keys;
        // entries() lists key/text pairs, apart from the raw lines that translate() searches.
        for (const LanguageTable::Entry& e : table->entries()) {
            SCOPED_TRACE(e.key.toStdString());
            // A key that does not start with SID_ means the key and text lines have slipped out of
            // step.
            EXPECT_TRUE(e.key.startsWith(QLatin1String("SID_"))) << "a text took a key's place";
            EXPECT_FALSE(keys.contains(e.key)) << "repeated key";
            // An empty text line would equal an empty key, which must instead fall through to the
            // heading.
            EXPECT_FALSE(e.text.isEmpty());
            // Because text lines are searched too, a text such as sid_x would be matched in place
            // of a real key SID_X, and the line after it would be returned.
            EXPECT_FALSE(e.text.startsWith(QLatin1String("SID_"), Qt::CaseInsensitive))
                << "a text that looks like a key would be found in its place";
            keys.insert(e.key);
        }
        // The sets must be equal: no golden key missing from either table and no extra key in
        // either.
        EXPECT_EQ(keys, expected);
        EXPECT_EQ(table->lines().first(), Heading);
    }
}

TEST(LanguageTableTest, ChineseTableIsValidUtf8) {
    // Both raw resources are checked, English included, before any use as text.
    for (const char* language : {LanguageName::English, LanguageName::ChineseGB}) {
        SCOPED_TRACE(language);
        // builtInText gives the resource bytes undecoded; empty means the table was not found.
        const QByteArray raw = LanguageTable::builtInText(q(language));
        ASSERT_FALSE(raw.isEmpty()) << "resource missing";
        // Stateless decoding of the whole buffer at once, so any invalid sequence shows up in the
        // error flag.
        QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decode(raw);
        EXPECT_FALSE(decode.hasError());
        // The replacement character is also refused as content, so text that already carried one
        // fails as well.
        EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
    }
    // The Chinese texts are really Chinese, not mangled bytes.
    EXPECT_EQ(chinese().translate(QStringLiteral("SID_FILE")),
              QString::fromUtf8("\xE6\x96\x87\xE4\xBB\xB6"));
}

// The built-in tables follow the sample rules: keys match case-insensitively, a missing or empty
// key gives the heading, texts keep their spelling and blanks, and an unknown language name is
// served by the English table.
TEST(LanguageTableTest, BuiltInLookupMatchesTheDocumentedCases) {
    const struct {
        const char* name;
        const char* language;
        const char* key;
        const char* expected;
    } cases[] = {
        {"lower case, English", LanguageName::English, "sid_exit", "Exit"},
        {"lower case, Chinese", LanguageName::ChineseGB, "sid_exit", "取消"},
        {"language menu titled in the other language, English", LanguageName::English,
         "SID_LANGUAGE", "语言"},
        {"language menu titled in the other language, Chinese", LanguageName::ChineseGB,
         "SID_LANGUAGE", "Language"},
        {"missing key, English", LanguageName::English, "SID_NO_SUCH_KEY",
         "//---------------------- Menu ------------------------"},
        {"missing key, Chinese", LanguageName::ChineseGB, "SID_NO_SUCH_KEY",
         "//---------------------- Menu ------------------------"},
        {"odd spelling kept", LanguageName::English, "SID_START_SCAN", "Scaning"},
        {"leading blanks kept", LanguageName::English, "SID_NAME", "    Name"},
        {"empty key, English", LanguageName::English, "",
         "//---------------------- Menu ------------------------"},
        {"empty key, Chinese", LanguageName::ChineseGB, "",
         "//---------------------- Menu ------------------------"},
        {"unknown language falls back to English", "Klingon", "SID_EXIT", "Exit"},
    };
    for (const auto& c : cases) {
        // Each case names its language directly, the unknown one included, rather than going
        // through the english() and chinese() helpers.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LanguageTable::builtIn(q(c.language)).translate(q(c.key)), q(c.expected));
    }
}
