/*
 * Holds the serial protocol's command and reply codes as static rows, each with English and
 * Chinese texts. It renders them, together with the port settings, the frame layout and two
 * encoded example frames, into one HTML help page. helpHtml picks one language's fixed texts, then
 * walks commands() and replies() in array order, so the order of the rows here is the order on the
 * page. All table and heading text passes through tr8 before it enters the markup. The example
 * frames are built by LCmd::BuildFrame rather than typed in as bytes.
 */
#include "dialogs/Rs232CodeTable.h"

#include "device/LCmd.h"
#include "device/McsCodes.h"
#include "device/McsCommands.h"

namespace Rs232CodeTable {
namespace {

using namespace Mcs;

// Channel bytes: 0 InA, 1 InB, 2..7 Out1..Out6.
const CommandRow CommandRows[] = {
    {MCU_RESET, "MCU_RESET", "-", "无", "none; the link closes 300 ms later",
     "无应答，300 ms 后断开连接"},
    {MCS_SYNC, "MCS_SYNC", "-", "无", "15", "15"},
    {MCS_CONNECT, "MCS_CONNECT", "-", "无", "16", "16"},
    {MCS_DISCONNECT, "MCS_DISCONNECT", "-", "无", "none", "无应答"},
    {MCS_POLL, "MCS_POLL", "-", "无", "ACK", "ACK"},
    {MCS_IDENTIFY, "MCS_IDENTIFY", "-", "无", "19: model and version", "19：型号与版本"},
    {MCS_GET_PRESET_NUMBER, "MCS_GET_PRESET_NUMBER", "-", "无", "20: current preset",
     "20：当前预设"},
    {READ_EEPROM, "READ_EEPROM", "address low, high, count", "地址低字节、高字节、字节数",
     "25: the bytes read", "25：读出的数据"},
    {WRITE_EEPROM, "WRITE_EEPROM", "address low, high, count, data",
     "地址低字节、高字节、字节数、数据", "ACK", "ACK"},
    {MCS_RECALL_PRESET, "MCS_RECALL_PRESET", "preset 0 (F00) or 1..30", "预设 0（F00）或 1..30",
     "ACK", "ACK"},
    {MCS_STORE_PRESET, "MCS_STORE_PRESET", "preset 1..30", "预设 1..30", "ACK", "ACK"},
    {MCS_GET_PRESET_FLAGS, "MCS_GET_PRESET_FLAGS", "-", "无", "34: 30 flags", "34：30 个标志"},
    {MCS_DOWNLOAD_START, "MCS_DOWNLOAD_START", "-", "无", "ACK", "ACK"},
    {MCS_SELECT_PRESET, "MCS_SELECT_PRESET", "preset 1..30", "预设 1..30", "ACK", "ACK"},
    {DOWNLOAD, "DOWNLOAD", "block 0..11, preset 0..29, 50 bytes",
     "数据块 0..11、预设 0..29、50 字节", "37: block written", "37：已写入的数据块"},
    {PRESETNAME, "PRESETNAME", "14 name bytes", "14 字节名称", "ACK", "ACK"},
    {MCS_READ_PARAMETERS, "MCS_READ_PARAMETERS", "block 0..12", "数据块 0..12",
     "36: block and 50 bytes", "36：块号与 50 字节"},
    {MCS_READ_PRESET_BLOCK, "MCS_READ_PRESET_BLOCK", "block 0..11", "数据块 0..11",
     "40: block and 50 bytes", "40：块号与 50 字节"},
    {MCS_GET_PRESET_NAME, "MCS_GET_PRESET_NAME", "index 0..29", "序号 0..29",
     "41: index and 14 name bytes", "41：序号与 14 字节名称"},
    {MCS_COPY_CHANNEL, "MCS_COPY_CHANNEL", "source channel, destination channel",
     "源通道、目标通道", "ACK", "ACK"},
    {MCS_GET_LOCK_STATUS, "MCS_GET_LOCK_STATUS", "-", "无", "44: lock state", "44：锁定状态"},
    {PASS_SUBMIT, "PASS_SUBMIT", "0, 4 password characters", "0、4 个密码字符", "45: result",
     "45：结果"},
    {SET_LOCK, "SET_LOCK", "4 password characters", "4 个密码字符", "none", "无应答"},
    {COMP, "COMP", "channel, compressor (8 bytes)", "通道、压缩器参数（8 字节）", "ACK", "ACK"},
    {LOW_PASS, "LOW_PASS", "channel, frequency word, type", "通道、频率字、类型", "ACK", "ACK"},
    {HIGH_PASS, "HIGH_PASS", "channel, frequency word, type", "通道、频率字、类型", "ACK", "ACK"},
    {PEQ, "PEQ", "channel, band, band (6 bytes), bypass", "通道、频段、频段参数（6 字节）、旁通",
     "ACK", "ACK"},
    {GAIN, "GAIN", "channel, gain word 0..400 (280 = 0 dB)", "通道、增益字 0..400（280 = 0 dB）",
     "ACK", "ACK"},
    {MUTE, "MUTE", "channel, 1 muted / 0 on", "通道、1 静音 / 0 打开", "ACK", "ACK"},
    {POLARITY, "POLARITY", "channel, 1 inverted / 0 normal", "通道、1 反相 / 0 正相", "ACK", "ACK"},
    {DELAY, "DELAY", "channel, delay word", "通道、延时字", "ACK", "ACK"},
    {WORK_MODE, "WORK_MODE", "mode (0 analog, 1 pink, 2 white, 3 sine), sine index",
     "模式（0 模拟输入、1 粉红噪声、2 白噪声、3 正弦波）、正弦频率序号", "ACK", "ACK"},
    {MATRIX, "MATRIX", "output channel, source mask (bit 0 InA, bit 1 InB)",
     "输出通道、信号源掩码（位 0 InA、位 1 InB）", "ACK", "ACK"},
    {MCS_LINK_MASK, "MCS_LINK_MASK", "channel, link mask", "通道、联动掩码", "ACK", "ACK"},
    {MCS_EQ_BYPASS, "MCS_EQ_BYPASS", "channel, 1 bypassed / 0 active", "通道、1 旁通 / 0 启用",
     "ACK", "ACK"},
    {CHANNEL_NAME, "CHANNEL_NAME", "channel, 8 name bytes", "通道、8 字节名称", "ACK", "ACK"},
    {GATE, "GATE", "channel, gate (8 bytes)", "通道、噪声门参数（8 字节）", "ACK", "ACK"},
    {MCS_GET_LEVELS, "MCS_GET_LEVELS", "-", "无", "64: levels and limiter mask",
     "64：电平与限幅掩码"},
};

// Each reply row gives the code, its name and what the reply's data bytes hold, in English then
// Chinese.
const ReplyRow ReplyRows[] = {
    {MCS_ACK, "MCS_ACK", "acknowledgement", "确认"},
    {REPLY_SYNC, "REPLY_SYNC", "answer to MCS_SYNC", "MCS_SYNC 的应答"},
    {REPLY_CONNECT, "REPLY_CONNECT", "answer to MCS_CONNECT", "MCS_CONNECT 的应答"},
    {REPLY_IDENTIFY, "REPLY_IDENTIFY", "ASCII model and version, \"ZX417 V010\"",
     "ASCII 型号与版本，\"ZX417 V010\""},
    {REPLY_PRESET_NUMBER, "REPLY_PRESET_NUMBER", "byte 0: current preset 0..30",
     "字节 0：当前预设 0..30"},
    {REPLY_READ_EEPROM, "REPLY_READ_EEPROM", "the bytes read", "读出的数据"},
    {REPLY_PRESET_FLAGS, "REPLY_PRESET_FLAGS", "30 bytes, 0xFF = preset stored",
     "30 字节，0xFF = 已存储预设"},
    {MCS_PARAMETER_BLOCK, "MCS_PARAMETER_BLOCK", "byte 0: block 0..12, then 50 bytes",
     "字节 0：数据块 0..12，其后 50 字节"},
    {REPLY_DOWNLOAD, "REPLY_DOWNLOAD", "byte 0: block just written", "字节 0：刚写入的数据块"},
    {REPLY_PRESET_BLOCK, "REPLY_PRESET_BLOCK", "byte 0: block 0..11, then 50 bytes",
     "字节 0：数据块 0..11，其后 50 字节"},
    {REPLY_PRESET_NAME, "REPLY_PRESET_NAME", "byte 0: index, bytes 1..14: name",
     "字节 0：序号，字节 1..14：名称"},
    {REPLY_LOCK_STATUS, "REPLY_LOCK_STATUS", "byte 5: non-zero when the panel is locked",
     "字节 5：非零表示面板已锁定"},
    {REPLY_PASS_SUBMIT, "REPLY_PASS_SUBMIT", "byte 1: result", "字节 1：结果"},
    {REPLY_LEVELS, "REPLY_LEVELS", "bytes 0..7: levels in dB (signed), byte 8: limiter mask",
     "字节 0..7：电平 dB（有符号），字节 8：限幅掩码"},
};

// Both language sets are filled by position, so a field added here needs a string at the same
// place in English and in Chinese, or every later string shifts by one.
struct Texts {
    const char* title;
    const char* portHeading;
    const char* portText;
    const char* frameHeading;
    const char* frameText;
    const char* exampleHeading;
    const char* exampleConnect;
    const char* exampleGain;
    const char* commandHeading;
    const char* replyHeading;
    const char* colCode;
    const char* colName;
    const char* colData;
    const char* colReply;
    const char* colContent;
    const char* channelNote;
};

// The strings follow the field order of Texts: title, port, frame, example texts, the two section
// headings, the five column titles, then the channel note.
const Texts English = {
    "RS232 Protocol Control Codes",
    "Port settings",
    "115200 baud, 8 data bits, no parity, 1 stop bit, no flow control.",
    "Frame layout",
    "LEN = data bytes + 1. XOR = exclusive or of every byte before it. Words are sent low byte "
    "first. A reply has the same layout and carries the unit ID in byte 2.",
    "Examples (unit ID 1)",
    "Connect:",
    "Out1 gain 0 dB:",
    "Commands (PC to processor)",
    "Replies (processor to PC)",
    "Code",
    "Name",
    "Data",
    "Reply",
    "Content",
    "Channels: 0 InA, 1 InB, 2..7 Out1..Out6.",
};

const Texts Chinese = {
    "RS232 通讯协议控制代码",
    "串口设置",
    "波特率 115200，8 位数据位，无校验，1 位停止位，无流控。",
    "帧格式",
    "LEN = 数据字节数 + 1。XOR = 之前所有字节的异或值。字（16 位）低字节在前。"
    "应答帧格式相同，字节 2 为设备 ID。",
    "示例（设备 ID 1）",
    "连接：",
    "Out1 增益 0 dB：",
    "命令（PC 至处理器）",
    "应答（处理器至 PC）",
    "代码",
    "名称",
    "数据",
    "应答",
    "内容",
    "通道：0 InA，1 InB，2..7 Out1..Out6。",
};

// The strings are UTF-8 in the source, so the Chinese text decodes correctly. Escaping keeps any
// '<', '>' or '&' in a description from being read as markup.
QString tr8(const char* s) {
    return QString::fromUtf8(s).toHtmlEscaped();
}

// Two cells per code: decimal right-aligned, then two-digit upper-case hex. Code 5 gives "5" and
// "0x05", and 171 gives "171" and "0xAB".
QString codeCells(std::uint8_t code) {
    return QString("<td align=\"right\">%1</td><td>0x%2</td>")
        .arg(code)
        .arg(QString::number(code, 16).toUpper().rightJustified(2, QChar('0')));
}

// The 1 passed to BuildFrame goes with the examples heading, which shows frames for unit ID 1.
QString frameExample(const LCmd& frame) {
    const BSTM wire = LCmd::BuildFrame(frame, 1);
    return hexLine(wire);
}

} // namespace

// The span takes its length from the array, so a row added to the table appears on the page with
// no other change.
std::span<const CommandRow> commands() {
    return CommandRows;
}

std::span<const ReplyRow> replies() {
    return ReplyRows;
}

// The output is space-separated, upper-case and zero-padded: {0x10, 0x02, 0x0A} gives "10 02 0A",
// and no bytes give an empty string.
QString hexLine(std::span<const std::uint8_t> bytes) {
    QString s;
    for (std::uint8_t b : bytes) {
        if (!s.isEmpty()) s += ' ';
        s += QString("%1").arg(b, 2, 16, QChar('0')).toUpper();
    }
    return s;
}

QString helpHtml(Language language) {
    const bool zh = language == Language::Chinese;
    // Any language other than Chinese gets the English texts.
    const Texts& t = zh ? Chinese : English;
    // Collapsed solid borders: the default outset style draws each cell's edge in a light and
    // a dark tone, so every boundary between two rows showed as a double rule.
    const QString tableStart = "<table width=\"100%\" border=\"1\" cellspacing=\"0\" "
                               "cellpadding=\"3\" style=\"border-color:#8090a0; "
                               "border-style:solid; border-collapse:collapse\">";
    const QString head = "<tr style=\"background-color:#34506e; color:white\">";

    QString html = "<html><body style=\"color:#10202c\">";
    html += QString("<h2 align=\"center\">%1</h2>").arg(tr8(t.title));

    html += QString("<h3>%1</h3><p>%2</p>").arg(tr8(t.portHeading), tr8(t.portText));

    html += QString("<h3>%1</h3>").arg(tr8(t.frameHeading));
    // The frame layout is a single header row of field names; it carries no data cells.
    html += tableStart + head;
    for (const char* cell : {"10 02", "00", "ID", "LEN", "CODE", "DATA ...", "10 03", "XOR"})
        html += QString("<th>%1</th>").arg(cell);
    html += "</tr></table>";
    html += QString("<p>%1</p>").arg(tr8(t.frameText));

    html += QString("<h3>%1</h3>").arg(tr8(t.exampleHeading));
    // The gain example targets channel 2, which the channel note names Out1. Its word of 280 is
    // the value the GAIN row gives as 0 dB, which matches the "Out1 gain 0 dB" label.
    html += QString("<p>%1 <tt>%2</tt><br>%3 <tt>%4</tt></p>")
                .arg(tr8(t.exampleConnect), frameExample(CM_MCS_CMD(1, MCS_CONNECT)),
                     tr8(t.exampleGain), frameExample(CM_MCS_GAIN(1, 2, 280)));

    html += QString("<h3>%1</h3>").arg(tr8(t.commandHeading));
    html += tableStart + head +
            QString("<th>%1</th><th>Hex</th><th>%2</th><th>%3</th><th>%4</th></tr>")
                .arg(tr8(t.colCode), tr8(t.colName), tr8(t.colData), tr8(t.colReply));
    // The command table has one row per entry of CommandRows: decimal and hex code, bold name,
    // then the data and reply texts in the chosen language.
    for (const CommandRow& r : commands()) {
        html +=
            "<tr>" + codeCells(r.code) +
            QString("<td><b>%1</b></td><td>%2</td><td>%3</td></tr>")
                .arg(tr8(r.name), tr8(zh ? r.dataZh : r.dataEn), tr8(zh ? r.replyZh : r.replyEn));
    }
    html += "</table>";
    // The channel note follows the command table because several data columns refer to channel
    // numbers.
    html += QString("<p>%1</p>").arg(tr8(t.channelNote));

    html += QString("<h3>%1</h3>").arg(tr8(t.replyHeading));
    html += tableStart + head +
            QString("<th>%1</th><th>Hex</th><th>%2</th><th>%3</th></tr>")
                .arg(tr8(t.colCode), tr8(t.colName), tr8(t.colContent));
    // The reply table has one column fewer than the command table: after code and name, only the
    // content text.
    for (const ReplyRow& r : replies()) {
        html += "<tr>" + codeCells(r.code) +
                QString("<td><b>%1</b></td><td>%2</td></tr>")
                    .arg(tr8(r.name), tr8(zh ? r.contentZh : r.contentEn));
    }
    // The closing tags end the reply table and then the body opened at the top.
    html += "</table></body></html>";
    return html;
}

} // namespace Rs232CodeTable
