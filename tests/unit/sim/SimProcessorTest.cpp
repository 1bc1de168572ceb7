#include "tests/sim/SimProcessor.h"

#include "device/McsCodes.h"
#include "tests/unit/sim/SimTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace simtest;

namespace {

// The bytes of a C string without its terminating zero.
BSTM text(const char* s) {
    return BSTM(s, s + std::strlen(s));
}

// count bytes of the factory image starting at offset from.
BSTM factoryBytes(int from, int count) {
    const PresetImage& f = FactoryPresetBlock();
    return BSTM(f.begin() + from, f.begin() + from + count);
}

struct ReplyCase {
    const char* name;
    LCmd request;
    int code;     // expected reply code
    BSTM payload; // expected payload
};

const std::uint8_t Pass3719[4] = {'3', '7', '1', '9'};
const std::uint8_t PassWrong[4] = {'3', '7', '1', '8'};

} // namespace

TEST(SimProcessorTest, AnswersRequestsAsTheProcessor) {
    // A fresh processor reports 30 preset flags, none in use.
    BSTM flags(30, 0x00);
    // A name reply is the list index followed by the 14 name bytes; a fresh processor gives
    // "Default Preset" for index 29 as for 0.
    BSTM name0{0};
    const BSTM dflt = text("Default Preset");
    name0.insert(name0.end(), dflt.begin(), dflt.end());
    BSTM name29 = name0;
    name29[0] = 29;
    // A parameter block reply is the block index followed by 50 image bytes, here bytes 0 to 49.
    BSTM block0{0};
    const BSTM b0 = factoryBytes(0, 50);
    block0.insert(block0.end(), b0.begin(), b0.end());
    BSTM info(SimProcessor::DeviceInfoSize);
    const auto di = SimProcessor().deviceInfo();
    std::copy(di.begin(), di.end(), info.begin());

    // Password 3719 is accepted on a fresh processor with {0, 1}, and any other gets {0, 0}.
    // Select 30 is acknowledged, while 31 is rejected in the next test.
    const ReplyCase cases[] = {
        {"connect", cmd(Mcs::MCS_CONNECT), Mcs::REPLY_CONNECT, {}},
        {"sync", cmd(Mcs::MCS_SYNC), Mcs::REPLY_SYNC, {}},
        {"poll", cmd(Mcs::MCS_POLL), Mcs::MCS_ACK, {}},
        {"identify", cmd(Mcs::MCS_IDENTIFY), Mcs::REPLY_IDENTIFY, text("ZX417 V010")},
        {"preset number", cmd(Mcs::MCS_GET_PRESET_NUMBER), Mcs::REPLY_PRESET_NUMBER, {0}},
        {"preset flags", cmd(Mcs::MCS_GET_PRESET_FLAGS), Mcs::REPLY_PRESET_FLAGS, flags},
        {"first preset name", cmd(Mcs::MCS_GET_PRESET_NAME, 0), Mcs::REPLY_PRESET_NAME, name0},
        {"last preset name", cmd(Mcs::MCS_GET_PRESET_NAME, 29), Mcs::REPLY_PRESET_NAME, name29},
        {"lock status unlocked",
         cmd(Mcs::MCS_GET_LOCK_STATUS),
         Mcs::REPLY_LOCK_STATUS,
         {0, 0, 0, 0, 0, 0}},
        {"default password", CM_MCS_PASS_SUBMIT(1, 0, Pass3719), Mcs::REPLY_PASS_SUBMIT, {0, 1}},
        {"wrong password", CM_MCS_PASS_SUBMIT(1, 0, PassWrong), Mcs::REPLY_PASS_SUBMIT, {0, 0}},
        {"parameter block 0", cmd(Mcs::MCS_READ_PARAMETERS, 0), Mcs::MCS_PARAMETER_BLOCK, block0},
        {"information block", CM_MCS_READ_EEPROM(1, 0, 19), Mcs::REPLY_READ_EEPROM, info},
        {"select preset", cmd(Mcs::MCS_SELECT_PRESET, 30), Mcs::MCS_ACK, {}},
        {"download start", cmd(Mcs::MCS_DOWNLOAD_START), Mcs::MCS_ACK, {}},
        {"gain setter", CM_MCS_GAIN(1, 2, 300), Mcs::MCS_ACK, {}},
        {"recall factory", cmd(Mcs::MCS_RECALL_PRESET, 0), Mcs::MCS_ACK, {}},
        {"recall empty slot", cmd(Mcs::MCS_RECALL_PRESET, 30), Mcs::MCS_ACK, {}},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        SimProcessor p;
        const std::vector<LCmd> r = ask(p, c.request);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].GetUnitId(), 1);
        EXPECT_EQ(r[0].GetCommand(), c.code);
        EXPECT_EQ(hexFromBytes(r[0].GetPayload()), hexFromBytes(c.payload));
    }
}

TEST(SimProcessorTest, LeavesSomeRequestsUnanswered) {
    const struct {
        const char* name;
        LCmd request;
        // Separates requests that get no reply but are logged normally, such as disconnect or a
        // frame for another unit, from requests logged as unusable.
        bool rejected; // logged as something the processor cannot take
    } cases[] = {
        {"disconnect", cmd(Mcs::MCS_DISCONNECT), false},
        {"mcu reset", CM_MCS_MCU_RESET(1), false},
        {"set lock", CM_MCS_SET_LOCK(1, Pass3719), false},
        {"unknown code 2", cmd(2), true},
        {"unknown code 99", cmd(99, 1, 2), true},
        {"gain without its word", cmd(Mcs::GAIN, 2), true},
        {"gain for channel 8", CM_MCS_GAIN(1, 8, 280), true},
        {"compressor on an input", CM_MCS_COMP(1, 0, CompressorRecord{}), true},
        {"gate on an output", CM_MCS_GATE(1, 2, GateRecord{}), true},
        {"matrix on an input", CM_MCS_MATRIX(1, 1, 3), true},
        {"input band 5", CM_MCS_PEQ(1, 0, 5, PeqBandRecord{}, 0), true},
        {"copy across sides", cmd(Mcs::MCS_COPY_CHANNEL, 0, 2), true},
        {"parameter block 13", cmd(Mcs::MCS_READ_PARAMETERS, 13), true},
        {"preset block 12", cmd(Mcs::MCS_READ_PRESET_BLOCK, 12), true},
        {"preset name 30", cmd(Mcs::MCS_GET_PRESET_NAME, 30), true},
        {"recall 31", cmd(Mcs::MCS_RECALL_PRESET, 31), true},
        {"store 0", cmd(Mcs::MCS_STORE_PRESET, 0), true},
        {"select 31", cmd(Mcs::MCS_SELECT_PRESET, 31), true},
        {"download block 12", CM_MCS_DOWNLOAD(1, 0, 12, 50, FactoryPresetBlock().data()), true},
        {"download preset 30", CM_MCS_DOWNLOAD(1, 30, 0, 50, FactoryPresetBlock().data()), true},
        {"short download", CM_MCS_DOWNLOAD(1, 0, 0, 49, FactoryPresetBlock().data()), true},
        {"eeprom past its end", CM_MCS_READ_EEPROM(1, 256, 1), true},
        {"other unit id", CM_MCS_CMD(2, Mcs::MCS_CONNECT), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimProcessor p;
        EXPECT_TRUE(ask(p, c.request).empty());
        // Every unanswered request must leave the image at factory and add exactly one log entry.
        EXPECT_EQ(p.currentImage(), FactoryPresetBlock())
            << "an unanswered request changed the image";
        ASSERT_EQ(p.log().size(), 1u);
        EXPECT_EQ(p.log()[0].rejected, c.rejected);
    }
}

// Replies carry the unit id in byte 2 and a checksum over all bytes before it.
TEST(SimProcessorTest, ReplyFrameLayout) {
    // The checksum 11 is the XOR of 10 02 01 00 01 10 10 03. The length byte 01 counts only the
    // reply code 10, while 02 in the second frame counts the code 14 and its payload 05.
    EXPECT_EQ(hexFromBytes(SimProcessor::buildReply(1, Mcs::REPLY_CONNECT, {})),
              "10 02 01 00 01 10 10 03 11");
    EXPECT_EQ(hexFromBytes(SimProcessor::buildReply(7, Mcs::REPLY_PRESET_NUMBER, {5})),
              "10 02 07 00 02 14 05 10 03 15");
}

TEST(SimProcessorTest, IgnoresFramesForOtherUnits) {
    // Unit id 5, so a frame addressed to unit 1 is received but not handled.
    SimProcessor p(5);
    EXPECT_TRUE(ask(p, CM_MCS_GAIN(1, 2, 300)).empty());
    EXPECT_EQ(p.currentImage(), FactoryPresetBlock());
    const std::vector<LCmd> r = ask(p, CM_MCS_CMD(5, Mcs::MCS_CONNECT));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].GetUnitId(), 5);
    const SimCounters c = p.counters();
    // Both frames count as received, and only the one for unit 1 counts as ignored.
    EXPECT_EQ(c.framesReceived, 2);
    EXPECT_EQ(c.framesIgnored, 1);
    EXPECT_EQ(p.requestCount(Mcs::GAIN), 0)
        << "frames for another unit are not requests to this one";
}

TEST(SimProcessorTest, AcceptsAndCountsABadChecksum) {
    SimProcessor p;
    BSTM f = frameOf(cmd(Mcs::MCS_CONNECT));
    // Flipping every bit of the last byte breaks only the checksum. The frame is still answered,
    // but counted and logged as bad.
    f.back() ^= 0xFF;
    EXPECT_EQ(p.handleFrame(f).size(), 1u);
    EXPECT_EQ(p.counters().badChecksums, 1);
    EXPECT_FALSE(p.log()[0].checksumOk);
}

// The 13 parameter blocks put back together by the packet rule give the current image.
TEST(SimProcessorTest, ParameterBlocksReassembleTheImage) {
    SimProcessor p;
    ask(p, CM_MCS_GAIN(1, 7, 123));
    ask(p, cmd(Mcs::MCS_EQ_BYPASS, 7, 1)); // word 608, in block 12
    ask(p, CM_MCS_WORK_MODE(1, 2, 9));     // words 600 and 602
    // The callback returns one block's payload per index; a missing or wrong reply gives an empty
    // payload, which fails the size check.
    const BSTM packets = reassembleParameters([&](int k) {
        const std::vector<LCmd> r = ask(p, cmd(Mcs::MCS_READ_PARAMETERS, std::uint8_t(k)));
        return r.size() == 1 && r[0].GetCommand() == Mcs::MCS_PARAMETER_BLOCK ? r[0].GetPayload()
                                                                              : BSTM{};
    });
    // 13 blocks of 50 make 650 bytes. Since the last 40 are padding, the image is 610 bytes long,
    // and word 608 falls in block 12.
    ASSERT_EQ(packets.size(), 650u);
    const PresetImage img = p.currentImage();
    EXPECT_EQ(hexFromBytes(BSTM(packets.begin(), packets.begin() + Preset::Size)),
              hexFromBytes(BSTM(img.begin(), img.end())));
    EXPECT_EQ(ReadWord(packets.data(), Preset::OutputEqBypass), 0x20);
    EXPECT_EQ(BSTM(packets.begin() + Preset::Size, packets.end()), BSTM(40, 0))
        << "block 12 pads with 0";
}

TEST(SimProcessorTest, StoreAndRecallPresets) {
    SimProcessor p;
    const std::uint8_t name[14] = {'L', 'i', 'v', 'e', ' ', 'S', 'h',
                                   'o', 'w', ' ', ' ', ' ', ' ', ' '};
    ask(p, CM_MCS_GAIN(1, 3, 111));
    ask(p, CM_MCS_PRESETNAME(1, name));
    ASSERT_EQ(ask(p, cmd(Mcs::MCS_STORE_PRESET, 5)).size(), 1u);
    EXPECT_TRUE(p.isPresetUsed(5));
    EXPECT_EQ(p.currentPreset(), 5);
    // Byte 0 of a stored image is set to 0xFF, whatever the current image held there.
    EXPECT_EQ(p.presetImage(5)[0], 0xFF) << "a stored preset carries the in-use marker";

    const std::vector<LCmd> flags = ask(p, cmd(Mcs::MCS_GET_PRESET_FLAGS));
    ASSERT_EQ(flags.size(), 1u);
    BSTM want(30, 0);
    // Slot 5 appears at list index 4: indices 0 to 29 name slots 1 to 30. This matches store 0 and
    // select or recall 31 being rejected.
    want[4] = 0xFF;
    EXPECT_EQ(flags[0].GetPayload(), want);
    const std::vector<LCmd> names = ask(p, cmd(Mcs::MCS_GET_PRESET_NAME, 4));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(hexFromBytes(names[0].GetPayload()),
              hexFromBytes(
                  BSTM{4, 'L', 'i', 'v', 'e', ' ', 'S', 'h', 'o', 'w', ' ', ' ', ' ', ' ', ' '}));

    // Slot 0 is the factory image, and recalling it makes 0 the current preset.
    ask(p, cmd(Mcs::MCS_RECALL_PRESET, 0));
    EXPECT_EQ(p.currentImage(), FactoryPresetBlock());
    EXPECT_EQ(p.currentPreset(), 0);
    ask(p, cmd(Mcs::MCS_RECALL_PRESET, 5));
    EXPECT_EQ(ReadWord(p.currentImage().data(), Preset::GainOffset(3)), 111);
    EXPECT_EQ(p.currentPreset(), 5);
    ask(p, cmd(Mcs::MCS_RECALL_PRESET, 9)); // empty: acknowledged, changes nothing
    EXPECT_EQ(ReadWord(p.currentImage().data(), Preset::GainOffset(3)), 111);
    EXPECT_EQ(p.currentPreset(), 5);
}

TEST(SimProcessorTest, RecallKeepsTheTestSignal) {
    SimProcessor p;
    ask(p, CM_MCS_WORK_MODE(1, 3, 7));
    ask(p, cmd(Mcs::MCS_RECALL_PRESET, 0));
    // The work mode words hold the test signal, and a recall leaves them at 3 and 7 instead of the
    // recalled image's values.
    EXPECT_EQ(ReadWord(p.currentImage().data(), Preset::TestMode), 3);
    EXPECT_EQ(ReadWord(p.currentImage().data(), Preset::SineIndex), 7);
}

TEST(SimProcessorTest, SelectedPresetReadsBackInTwelveBlocks) {
    SimProcessor p;
    PresetImage img = FactoryPresetBlock();
    // Bytes 0 and 1 keep their factory values. From byte 2 on, i * 7 wraps modulo 256, so the
    // block contents differ from one block to the next.
    for (int i = 2; i < Preset::Size; ++i)
        img[i] = std::uint8_t(i * 7);
    p.setPreset(12, img, true);
    ASSERT_EQ(ask(p, cmd(Mcs::MCS_SELECT_PRESET, 12)).size(), 1u);
    BSTM got;
    // Twelve blocks of 50 cover bytes 0 to 599; each payload starts with the block index, which
    // makes 51 bytes.
    for (int k = 0; k < SimProcessor::PresetBlocks; ++k) {
        const std::vector<LCmd> r = ask(p, cmd(Mcs::MCS_READ_PRESET_BLOCK, std::uint8_t(k)));
        ASSERT_EQ(r.size(), 1u);
        ASSERT_EQ(r[0].GetCommand(), Mcs::REPLY_PRESET_BLOCK);
        ASSERT_EQ(r[0].GetPayload().size(), 51u);
        EXPECT_EQ(r[0].GetPayload()[0], k);
        got.insert(got.end(), r[0].GetPayload().begin() + 1, r[0].GetPayload().end());
    }
    // The stored image reads back with the in-use marker in byte 0.
    img[0] = 0xFF;
    EXPECT_EQ(hexFromBytes(got), hexFromBytes(BSTM(img.begin(), img.begin() + 600)));
}

TEST(SimProcessorTest, DownloadWritesStoredPresets) {
    SimProcessor p;
    p.setPreset(2, FactoryPresetBlock(), true);
    ask(p, cmd(Mcs::MCS_DOWNLOAD_START));
    // A download start clears slot 2, which setPreset had marked used.
    EXPECT_FALSE(p.isPresetUsed(2)) << "a unit download replaces every stored preset";

    PresetImage img{};
    for (int i = 0; i < Preset::Size; ++i)
        img[i] = std::uint8_t(255 - i);
    img[0] = 0xFF;
    for (int b = 0; b < SimProcessor::PresetBlocks; ++b) {
        // Download preset index 6 addresses slot 7, the same offset by one as the preset list, and
        // the slot becomes used only after block 11.
        EXPECT_FALSE(p.isPresetUsed(7)) << "used before its last block, at block " << b;
        const std::vector<LCmd> r =
            ask(p, CM_MCS_DOWNLOAD(1, 6, std::uint8_t(b), 50, img.data() + 50 * b));
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].GetCommand(), Mcs::REPLY_DOWNLOAD);
        EXPECT_EQ(r[0].GetPayload(), BSTM{std::uint8_t(b)});
    }
    EXPECT_TRUE(p.isPresetUsed(7));
    const PresetImage stored = p.presetImage(7);
    EXPECT_TRUE(std::equal(img.begin(), img.begin() + 600, stored.begin()));
}

TEST(SimProcessorTest, EepromWritesAndReadsBack) {
    SimProcessor p;
    const std::uint8_t data[18] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    // Writes 18 bytes from EEPROM address 1, so they land in deviceInfo bytes 1 to 18.
    ASSERT_EQ(ask(p, CM_MCS_WRITE_EEPROM(1, 1, 18, data)).size(), 1u);
    const auto info = p.deviceInfo();
    EXPECT_EQ(info[0], 1) << "byte 0 is not written back";
    EXPECT_TRUE(std::equal(data, data + 18, info.begin() + 1));
    // A negative count writes only the count byte: acknowledged, nothing changes.
    const std::uint8_t other[1] = {0x42};
    ASSERT_EQ(ask(p, CM_MCS_WRITE_EEPROM(1, 1, -1, other)).size(), 1u);
    EXPECT_EQ(p.deviceInfo(), info);
    // A read of 19 from address 250 returns only 6 bytes, so the EEPROM ends at 256, which is also
    // why a read at 256 is rejected.
    const std::vector<LCmd> r = ask(p, CM_MCS_READ_EEPROM(1, 250, 19));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].GetPayload().size(), 6u) << "a read is cut at the end of the EEPROM";
}

TEST(SimProcessorTest, PanelLockAndPassword) {
    SimProcessor p;
    const std::uint8_t abcd[4] = {'A', 'B', 'C', 'D'};
    // Setting the lock gets no reply, yet it locks the panel and makes ABCD the password.
    EXPECT_TRUE(ask(p, CM_MCS_SET_LOCK(1, abcd)).empty());
    EXPECT_TRUE(p.isLocked());
    EXPECT_EQ(p.password(), "ABCD");
    const std::vector<LCmd> status = ask(p, cmd(Mcs::MCS_GET_LOCK_STATUS));
    ASSERT_EQ(status.size(), 1u);
    ASSERT_GE(status[0].GetPayload().size(), 6u);
    EXPECT_NE(status[0].GetPayload()[5], 0);

    const struct {
        const char* name;
        const std::uint8_t* chars;
        std::uint8_t result;
    } tries[] = {{"right", abcd, 1}, {"old default", Pass3719, 0}};
    for (const auto& t : tries) {
        SCOPED_TRACE(t.name);
        const std::vector<LCmd> r = ask(p, CM_MCS_PASS_SUBMIT(1, 0, t.chars));
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].GetPayload(), (BSTM{0, t.result}));
    }
    EXPECT_TRUE(p.isLocked()) << "a right password opens the session, not the panel lock";
}

TEST(SimProcessorTest, LevelsMoveDeterministically) {
    SimProcessor a;
    SimProcessor b;
    BSTM previous;
    // Two separate processors must give identical payloads for the same request sequence. Each of
    // the first eight bytes is read as a signed dB value between -60 and 0.
    for (int i = 0; i < 40; ++i) {
        const std::vector<LCmd> ra = ask(a, cmd(Mcs::MCS_GET_LEVELS));
        const std::vector<LCmd> rb = ask(b, cmd(Mcs::MCS_GET_LEVELS));
        ASSERT_EQ(ra.size(), 1u);
        ASSERT_EQ(ra[0].GetPayload().size(), 9u);
        EXPECT_EQ(ra[0].GetPayload(), rb[0].GetPayload()) << "two processors must report alike";
        EXPECT_NE(ra[0].GetPayload(), previous) << "levels stood still at request " << i;
        for (int ch = 0; ch < 8; ++ch) {
            const int dB = std::int8_t(ra[0].GetPayload()[std::size_t(ch)]);
            EXPECT_GE(dB, -60);
            EXPECT_LE(dB, 0);
        }
        previous = ra[0].GetPayload();
    }
}

TEST(SimProcessorTest, PinnedLevelsAreReportedAsSet) {
    SimProcessor p;
    SimLevels l;
    l.dB = {-60, -54, -28, -2, -1, 0, -10, -20};
    l.limitMask = 0x21;
    p.setLevels(l);
    for (int i = 0; i < 2; ++i) {
        const std::vector<LCmd> r = ask(p, cmd(Mcs::MCS_GET_LEVELS));
        ASSERT_EQ(r.size(), 1u);
        // Each dB value is sent as a two's complement byte, so -60 is C4 and -1 is FF, and the
        // limit mask 0x21 comes last. Asking twice shows pinned levels do not move.
        EXPECT_EQ(hexFromBytes(r[0].GetPayload()), "C4 CA E4 FE FF 00 F6 EC 21");
    }
}

TEST(SimProcessorTest, LogRecordsRequests) {
    SimProcessor p;
    ask(p, CM_MCS_GAIN(1, 2, 280));
    ask(p, cmd(Mcs::MCS_POLL));
    ask(p, CM_MCS_GAIN(1, 3, 281));
    // Counts are kept per request code, so the poll between the two gain requests does not add to
    // the gain count.
    EXPECT_EQ(p.requestCount(Mcs::GAIN), 2);
    const std::vector<SimLogEntry> log = p.log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2].code, Mcs::GAIN);
    // The logged payload leaves out the code: channel 03, then 281 low byte first as 19 01.
    EXPECT_EQ(hexFromBytes(log[2].payload), "03 19 01");
    p.clearLog();
    // Clearing the log also resets the per-code counts.
    EXPECT_EQ(p.requestCount(Mcs::GAIN), 0);
}
