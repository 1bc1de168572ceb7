/*
 * Tests LUnitControl, the in-memory model of one processor's preset image, through a RecordingSink
 * that keeps each frame handed to it as hex, with its queue flag, mode and edit grouping. Each
 * setter stores into the image and, unless the sink is in bulk mode, sends one golden frame. Link
 * masks decide which channels an edit stores into and, for gain, mute and polarity on a follower,
 * add a frame for the leader. Parameter and preset packets reach the image or a numbered slot only
 * when the last packet arrives, and out-of-range input is dropped.
 */
#include "device/LUnitControl.h"
#include "device/ChannelLayout.h"
#include "tests/unit/device/RecordingSink.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

// Channel numbers in ChannelLayout order: the two inputs, then Out1 to Out6 as 2 to 7; Out5 (6) is
// written as a number where used.
constexpr int InA = 0, InB = 1, Out1 = 2, Out2 = 3, Out3 = 4, Out4 = 5, Out6 = 7;

class ModelTest : public ::testing::Test {
protected:
    // Declared before model because members are built in declaration order and the model is built
    // on this sink, which it sends to from then on.
    RecordingSink sink;
    LUnitControl model{sink};

    // Out1 leads Out2 and Out3: Out1 mask 0b111, Out2 and Out3 masks 0.
    void linkOut1To3() {
        // Bulk mode makes the three mask setters store without sending, so each test starts with
        // sink.sent empty. Masks count from the side's first channel: bits 0, 1 and 2 of Out1's
        // mask are Out1, Out2 and Out3.
        sink.bulk = true;
        model.SetLinkMask(Out1, 0b111);
        model.SetLinkMask(Out2, 0);
        model.SetLinkMask(Out3, 0);
        sink.bulk = false;
    }
    // Channel names are 8 bytes, zero padded when short; strnlen stops at the first zero or at 8,
    // so an 8-byte name with no zero still ends at 8.
    std::string nameOf(int ch) const {
        const std::uint8_t* p = model.GetChannelName(ch);
        return std::string(reinterpret_cast<const char*>(p),
                           strnlen(reinterpret_cast<const char*>(p), 8));
    }
};

// Byte 0 is the packet number k; data byte i is seed + k*50 + i, which equals seed plus its image
// offset when packet k lands at offset k*50, so one check per offset proves the placement. Values
// wrap at 256.
BSTM packet(int k, std::uint8_t seed, int dataBytes = LUnitControl::PacketSize) {
    BSTM p{std::uint8_t(k)};
    for (int i = 0; i < dataBytes; ++i)
        p.push_back(std::uint8_t(seed + k * 50 + i));
    return p;
}

// One setter call, a check that it stored the value, the one frame it must send, and that frame's
// queue flag.
struct SetterCase {
    const char* name;
    std::function<void(LUnitControl&)> set;
    std::function<bool(const LUnitControl&)> stored;
    const char* wire;
    int queueFlag;
};

// Distinct non-zero fields make each one's bytes recognizable in the golden frames.
const CompressorRecord Comp{3, 6, 10, 200, 180};
const GateRecord Gate{5, 100, 50, 90};
const PeqBandRecord Band{150, 170, 40, 1};
// SetHighPass sends only the high-pass half, 60 and 5, and SetLowPass only 250 and 7.
const CrossoverRecord Xover{60, 250, 5, 7};
// Three bytes, shorter than the 8-byte channel name, so padding is checked.
const std::uint8_t SubName[] = {'S', 'u', 'b'};

// Link mask 0x0107 is stored whole, but its frame carries only 07; the two cases named appended
// expect queue flag 1, the rest 0.
const SetterCase SetterCases[] = {
    {"compressor Out3", [](LUnitControl& m) { m.SetCompressor(Out3, Comp); },
     [](const LUnitControl& m) { return m.GetCompressor(Out3) == Comp; },
     "10 02 00 01 0A 30 04 03 06 0A 00 C8 00 B4 00 10 03 4D", 0},
    {"gate InB", [](LUnitControl& m) { m.SetGate(InB, Gate); },
     [](const LUnitControl& m) { return m.GetGate(InB) == Gate; },
     "10 02 00 01 0A 3E 01 05 00 64 00 32 00 5A 00 10 03 3C", 0},
    {"peq Out2 band 2 bypassed", [](LUnitControl& m) { m.SetPeqBand(Out2, 2, Band, 1); },
     [](const LUnitControl& m) {
         return m.GetPeqBand(Out2, 2) == Band && m.IsPeqBandBypassed(Out2, 2);
     },
     "10 02 00 01 0A 33 03 02 96 00 AA 00 28 01 01 10 03 2C", 0},
    {"high pass Out1", [](LUnitControl& m) { m.SetHighPass(Out1, Xover); },
     [](const LUnitControl& m) {
         return m.GetCrossover(Out1).hpFreq == 60 && m.GetCrossover(Out1).hpType == 5;
     },
     "10 02 00 01 05 32 02 3C 00 05 10 03 0C", 0},
    {"low pass Out1", [](LUnitControl& m) { m.SetLowPass(Out1, Xover); },
     [](const LUnitControl& m) {
         return m.GetCrossover(Out1).lpFreq == 250 && m.GetCrossover(Out1).lpType == 7;
     },
     "10 02 00 01 05 31 02 FA 00 07 10 03 CB", 0},
    {"polarity InA", [](LUnitControl& m) { m.SetPolarity(InA, 1); },
     [](const LUnitControl& m) { return m.GetPolarity(InA); }, "10 02 00 01 03 36 00 01 10 03 34",
     0},
    {"gain Out1", [](LUnitControl& m) { m.SetGain(Out1, 300); },
     [](const LUnitControl& m) { return m.GetGain(Out1) == 300; },
     "10 02 00 01 04 34 02 2C 01 10 03 1F", 0},
    {"delay Out6", [](LUnitControl& m) { m.SetDelay(Out6, 4800); },
     [](const LUnitControl& m) { return m.GetDelay(Out6) == 4800; },
     "10 02 00 01 04 38 07 C0 12 10 03 E9", 0},
    {"mute Out4", [](LUnitControl& m) { m.SetMute(Out4, 1); },
     [](const LUnitControl& m) { return m.IsMuted(Out4) && !m.IsMuted(Out3); },
     "10 02 00 01 03 35 05 01 10 03 32", 0},
    {"matrix Out5", [](LUnitControl& m) { m.SetMatrix(6, 3); },
     [](const LUnitControl& m) { return m.GetMatrix(6) == 3; }, "10 02 00 01 03 3A 06 03 10 03 3C",
     0},
    {"link mask sends low byte, appended", [](LUnitControl& m) { m.SetLinkMask(Out1, 0x0107); },
     [](const LUnitControl& m) { return m.GetLinkMask(Out1) == 0x0107; },
     "10 02 00 01 03 3B 02 07 10 03 3D", 1},
    {"channel name padded, appended", [](LUnitControl& m) { m.SetChannelName(Out2, SubName); },
     [](const LUnitControl& m) {
         const std::uint8_t* p = m.GetChannelName(Out2);
         return p[0] == 'S' && p[2] == 'b' && p[3] == 0 && p[7] == 0;
     },
     "10 02 00 01 0A 3D 03 53 75 62 00 00 00 00 00 10 03 70", 1},
};

} // namespace

// A fresh sink and model per case, so no case sees another's frames or values; each setter must
// hand over exactly one frame, in mode 1.
TEST_F(ModelTest, SettersStoreAndSendGoldenFrames) {
    for (const SetterCase& c : SetterCases) {
        SCOPED_TRACE(c.name);
        RecordingSink s;
        LUnitControl m(s);
        c.set(m);
        EXPECT_TRUE(c.stored(m));
        ASSERT_EQ(s.sent.size(), 1u);
        EXPECT_EQ(s.sent[0].wire, c.wire);
        EXPECT_EQ(s.sent[0].queueFlag, c.queueFlag);
        EXPECT_EQ(s.sent[0].mode, 1);
    }
}

// Bulk is on before the model is built; the value is still stored, only sending is suppressed.
TEST_F(ModelTest, BulkUpdateStoresButSendsNothing) {
    for (const SetterCase& c : SetterCases) {
        SCOPED_TRACE(c.name);
        RecordingSink s;
        s.bulk = true;
        LUnitControl m(s);
        c.set(m);
        EXPECT_TRUE(c.stored(m));
        EXPECT_TRUE(s.sent.empty());
    }
}

// The unit byte comes from sink.deviceId: 5 instead of 1 changes that byte by 0x04, so the
// checksum changes from 2B to 2F.
TEST_F(ModelTest, FramesCarryTheSinksDeviceId) {
    sink.deviceId = 5;
    model.SetGain(Out1, 280);
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(sink.sent[0].wire, "10 02 00 05 04 34 02 18 01 10 03 2F");
}

// Edits made before LoadDefaults must vanish: the image becomes FactoryPresetBlock whole, every
// gain is 280 (the value LCmdTest labels 0 dB), and every link mask holds only the channel's own
// side bit, so no channel is linked.
TEST_F(ModelTest, FactoryImageAfterLoadDefaults) {
    model.SetGain(InB, 10);
    model.SetLinkMask(Out1, 0b11);
    model.LoadDefaults();
    EXPECT_EQ(model.GetImage(), FactoryPresetBlock());
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(model.GetGain(ch), 280);
        EXPECT_EQ(model.GetLinkMask(ch), 1 << ChannelLayout::sideBit(ch));
        EXPECT_FALSE(model.IsMuted(ch));
    }
    EXPECT_EQ(nameOf(InB), "InB");
    EXPECT_EQ(nameOf(Out6), "Out6");
    EXPECT_EQ(model.GetMatrix(Out1), 1);
    EXPECT_EQ(model.GetMatrix(Out2), 2);
    EXPECT_EQ(model.GetCompressor(Out4), (CompressorRecord{0, 0, 49, 499, 220}));
    EXPECT_EQ(model.GetDefaultPeqBand(Out1, 6).freq, 270);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(model.GetPresetName()), 14),
              "Default Preset");
}

// Out1 leads Out2 and Out3: a compressor edit on Out3 goes into all three, one frame for Out3.
TEST_F(ModelTest, GroupRuleCompressorOnMemberStoresIntoWholeGroup) {
    // Out4, outside the group, keeps the empty record.
    linkOut1To3();
    model.SetCompressor(Out3, Comp);
    EXPECT_EQ(model.GetCompressor(Out1), Comp);
    EXPECT_EQ(model.GetCompressor(Out2), Comp);
    EXPECT_EQ(model.GetCompressor(Out3), Comp);
    EXPECT_EQ(model.GetCompressor(Out4), CompressorRecord{});
    ASSERT_EQ(sink.sent.size(), 1u);
    // The one frame is addressed to Out3, channel byte 04, the edited channel and not the leader.
    EXPECT_EQ(sink.sent[0].wire, "10 02 00 01 0A 30 04 03 06 0A 00 C8 00 B4 00 10 03 4D");
}

// Out4 keeps the factory 280 because it is outside the group.
TEST_F(ModelTest, GainOnLeaderStoresIntoEveryMember) {
    linkOut1To3();
    model.SetGain(Out1, 300);
    for (int ch : {Out1, Out2, Out3})
        EXPECT_EQ(model.GetGain(ch), 300) << ch;
    EXPECT_EQ(model.GetGain(Out4), 280);
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(sink.sent[0].wire, "10 02 00 01 04 34 02 2C 01 10 03 1F");
}

// A follower's own mask is 0; its gain, mute, polarity and delay edits still reach the
// model for every strip of the group (the strips mirror them).
TEST_F(ModelTest, OwnMaskSettersOnFollowerStoreIntoTheGroup) {
    linkOut1To3();
    model.SetGain(Out2, 200);
    model.SetMute(Out3, 1);
    model.SetPolarity(Out2, 1);
    model.SetDelay(Out3, 96);
    for (int ch : {Out1, Out2, Out3}) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(model.GetGain(ch), 200);
        EXPECT_TRUE(model.IsMuted(ch));
        EXPECT_TRUE(model.GetPolarity(ch));
        EXPECT_EQ(model.GetDelay(ch), 96);
    }
    EXPECT_EQ(model.GetGain(Out4), 280);
    EXPECT_FALSE(model.IsMuted(Out4));
}

// The processor applies gain, mute and polarity to the edited channel's own mask, 0 for a
// follower: a follower's edit sends its own frame, then the same value for its leader, the two
// handed over as one edit (which a like edit replaces whole while it waits).
// A leader and an unlinked channel send their one frame alone; the delay window sends the
// leader's delay itself (the model sends the edited channel's only).
TEST_F(ModelTest, OwnMaskSettersOnFollowerAlsoSendTheLeadersFrame) {
    // A case lists its hand-overs as groups of frames, and for each edit whether its first frame
    // is the edited channel's own or a follower's.
    struct Case {
        const char* name;
        std::function<void(LUnitControl&)> set;
        std::vector<std::vector<std::string>> handed; // the frames of each hand-over
        std::vector<EditedChannel> edited;            // each edit's: whose own frame its first is
    };
    // Gain 200 is C8 00: follower Out2 (03) goes first, then leader Out1 (02). A single delay on a
    // follower forms no edit, so its edited list is empty.
    const Case cases[] = {
        {"gain on follower Out2",
         [](LUnitControl& m) { m.SetGain(Out2, 200); },
         {{"10 02 00 01 04 34 03 C8 00 10 03 FB", "10 02 00 01 04 34 02 C8 00 10 03 FA"}},
         {EditedChannel::Follower}},
        {"mute on follower Out3",
         [](LUnitControl& m) { m.SetMute(Out3, 1); },
         {{"10 02 00 01 03 35 04 01 10 03 33", "10 02 00 01 03 35 02 01 10 03 35"}},
         {EditedChannel::Follower}},
        {"polarity on follower Out2",
         [](LUnitControl& m) { m.SetPolarity(Out2, 1); },
         {{"10 02 00 01 03 36 03 01 10 03 37", "10 02 00 01 03 36 02 01 10 03 36"}},
         {EditedChannel::Follower}},
        {"delay on follower Out3: its own frame only",
         [](LUnitControl& m) { m.SetDelay(Out3, 96); },
         {{"10 02 00 01 04 38 04 60 00 10 03 58"}},
         {}},
        // The delay window moves every row of the group, the moved row's first, as one edit.
        {"delay move of follower Out3's row",
         [](LUnitControl& m) {
             // Frames sent while the Edit lives form one hand-over; the first SetDelay, here on
             // follower Out3, decides the edit's EditedChannel.
             const LUnitControl::Edit edit(m);
             for (int ch : {Out3, Out1, Out2})
                 m.SetDelay(ch, 96);
         },
         {{"10 02 00 01 04 38 04 60 00 10 03 58", "10 02 00 01 04 38 02 60 00 10 03 5E",
           "10 02 00 01 04 38 03 60 00 10 03 5F"}},
         {EditedChannel::Follower}},
        {"delay move of leader Out1's row",
         [](LUnitControl& m) {
             const LUnitControl::Edit edit(m);
             for (int ch : {Out1, Out2, Out3})
                 m.SetDelay(ch, 96);
         },
         {{"10 02 00 01 04 38 02 60 00 10 03 5E", "10 02 00 01 04 38 03 60 00 10 03 5F",
           "10 02 00 01 04 38 04 60 00 10 03 58"}},
         {EditedChannel::Own}},
        {"gain on leader Out1",
         [](LUnitControl& m) { m.SetGain(Out1, 300); },
         {{"10 02 00 01 04 34 02 2C 01 10 03 1F"}},
         {}},
        {"mute on leader Out1",
         [](LUnitControl& m) { m.SetMute(Out1, 1); },
         {{"10 02 00 01 03 35 02 01 10 03 35"}},
         {}},
        {"polarity on unlinked Out4",
         [](LUnitControl& m) { m.SetPolarity(Out4, 1); },
         {{"10 02 00 01 03 36 05 01 10 03 31"}},
         {}},
    };
    // The cases share one model, so earlier values remain: Out1's mute is already 1 from the Out3
    // case, yet the leader case still expects a frame, so a setter sends even when the value is
    // unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.sent.clear();
        // Relinking in bulk sends nothing and resets no other value.
        linkOut1To3();
        c.set(model);
        // A frame handed over alone is a hand-over of its own; an edit's frames are one.
        std::vector<std::vector<std::string>> handed;
        std::vector<EditedChannel> edited;
        int edit = 0;
        for (const RecordingSink::Sent& f : sink.sent) {
            // Edit id 0 means no edit, so such a frame starts its own group; a non-zero id unlike
            // the previous one starts a new group and records its edited value once.
            if (f.edit == 0 || f.edit != edit) handed.emplace_back();
            if (f.edit != 0 && f.edit != edit) edited.push_back(f.edited);
            edit = f.edit;
            handed.back().push_back(f.wire);
            EXPECT_EQ(f.queueFlag, Send::ReplaceWaiting)
                << "a newer edit may replace a waiting one";
        }
        EXPECT_EQ(handed, c.handed);
        EXPECT_EQ(edited, c.edited) << "the setter says whose own frame an edit starts with";
    }
}

// With masks no link selection leaves, a channel whose bit no mask holds has no leader to
// add; a mask that holds it from below names the leader.
TEST_F(ModelTest, FollowerFramesGoToTheMaskThatHoldsTheBit) {
    // Masks are set in bulk, then one gain of 100 is sent; the channel byte of each frame shows
    // whether a leader frame was added and for which channel.
    struct Case {
        const char* name;
        std::map<int, int> masks;
        int ch;
        std::vector<int> channels; // the channels of the gain frames sent, in order
    };
    // Worked case: Out2's mask 0b1010 holds bits 1 and 3, Out2 and Out4, and lies below Out4, so
    // Out4's frame is followed by Out2's. In the first case neither Out1's 0b101 nor Out3's 0b100
    // holds Out2's bit 1, so Out2's frame goes alone.
    const Case cases[] = {
        {"no mask holds Out2's bit", {{Out1, 0b101}, {Out2, 0}, {Out3, 0b100}}, Out2, {Out2}},
        {"the first lower mask holding the bit leads",
         {{Out2, 0b1010}, {Out4, 0}},
         Out4,
         {Out4, Out2}},
        {"InB follows InA", {{InA, 0b11}, {InB, 0}}, InB, {InB, InA}},
        {"an own mask without its own bit is not a leader's",
         {{Out1, 0b110}, {Out2, 0b110}},
         Out1,
         {Out1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink s;
        LUnitControl m(s);
        s.bulk = true;
        for (auto [ch, mask] : c.masks)
            m.SetLinkMask(ch, std::uint16_t(mask));
        s.bulk = false;
        m.SetGain(c.ch, 100);
        std::vector<int> channels;
        for (const RecordingSink::Sent& f : s.sent)
            channels.push_back(std::stoi(f.wire.substr(18, 2), nullptr, 16));
        EXPECT_EQ(channels, c.channels);
    }
}

// GetLinkGroup gives the mask an edit on ch spreads by; a gain edit reaches the channels in that
// mask plus ch itself, as the cases with group 0b010 and group 0 show.
TEST_F(ModelTest, LinkGroupFallbackForBrokenMasks) {
    struct Case {
        const char* name;
        std::map<int, int> masks; // channel -> mask, others keep their factory mask
        int ch;
        int group;
        std::vector<int> stored; // channels a gain edit on ch reaches
    };
    // Worked cases: Out2's 0b011 holds its own bit 1, so its own mask is the group. With Out3's
    // mask 0, Out1's 0b001 and Out2's 0b010 both miss bit 2, and the last one examined, Out2's, is
    // the group. Out6's 0xFFE0 against the six output bits 0x3F leaves 0x20, Out6 alone.
    const Case cases[] = {
        {"own bit wins", {{Out1, 0b011}, {Out2, 0b011}}, Out2, 0b011, {Out1, Out2}},
        {"first lower mask holding the bit",
         {{Out1, 0b1001}, {Out4, 0}},
         Out4,
         0b1001,
         {Out1, Out4}},
        {"a lower member's mask counts", {{Out2, 0b110}, {Out3, 0}}, Out3, 0b110, {Out2, Out3}},
        {"none holds it: last mask examined", {{Out3, 0}}, Out3, 0b010, {Out2, Out3}},
        {"first output: its own mask", {{Out1, 0}}, Out1, 0, {Out1}},
        {"first input: its own mask", {{InA, 0b10}}, InA, 0b10, {InA, InB}},
        {"input follower without leader", {{InB, 0}, {InA, 0b01}}, InB, 0b01, {InA, InB}},
        {"bits past the side are ignored", {{Out6, 0xFFE0}}, Out6, 0x20, {Out6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink s;
        // Bulk stays on for the whole case, so only stored values are checked, not frames.
        s.bulk = true;
        LUnitControl m(s);
        for (auto [ch, mask] : c.masks)
            m.SetLinkMask(ch, std::uint16_t(mask));
        EXPECT_EQ(m.GetLinkGroup(c.ch), c.group);
        m.SetGain(c.ch, 100);
        for (int ch = 0; ch < ChannelLayout::Channels; ++ch) {
            const bool expected = std::find(c.stored.begin(), c.stored.end(), ch) != c.stored.end();
            EXPECT_EQ(m.GetGain(ch) == 100, expected) << "channel " << ch;
        }
    }
}

// SetPeqBand with a bypass flag sets or clears band 3's bit in every group member and leaves other
// bands' bits alone, while SetPeqBandBypass changes only the channel named, as Out1's band 0
// staying clear shows.
TEST_F(ModelTest, PeqBandBypassFlagSetsAndClearsTheBitInEveryMember) {
    linkOut1To3();
    model.SetPeqBandBypass(Out2, 0, 1); // another band's bit must survive
    model.SetPeqBand(Out1, 3, Band, 1);
    for (int ch : {Out1, Out2, Out3}) {
        EXPECT_TRUE(model.IsPeqBandBypassed(ch, 3)) << ch;
        EXPECT_EQ(model.GetPeqBand(ch, 3), Band) << ch;
    }
    EXPECT_FALSE(model.IsPeqBandBypassed(Out4, 3));
    model.SetPeqBand(Out2, 3, Band, 0);
    for (int ch : {Out1, Out2, Out3})
        EXPECT_FALSE(model.IsPeqBandBypassed(ch, 3)) << ch;
    EXPECT_TRUE(model.IsPeqBandBypassed(Out2, 0));
    EXPECT_FALSE(model.IsPeqBandBypassed(Out1, 0));
}

TEST_F(ModelTest, HighPassAndLowPassLeaveTheOtherHalf) {
    // Record order is hpFreq, lpFreq, hpType, lpType: SetLowPass takes only 200 and 9 from its
    // record, SetHighPass only 40 and 3, giving {40, 200, 3, 9}; the second low pass then replaces
    // only 200 and 9.
    model.SetLowPass(InA, CrossoverRecord{1, 200, 2, 9});
    model.SetHighPass(InA, CrossoverRecord{40, 7, 3, 4});
    EXPECT_EQ(model.GetCrossover(InA), (CrossoverRecord{40, 200, 3, 9}));
    model.SetLowPass(InA, CrossoverRecord{99, 150, 99, 6});
    EXPECT_EQ(model.GetCrossover(InA), (CrossoverRecord{40, 150, 3, 6}));
}

// EQ bypass masks belong to a side, not a channel: Out3's write reads back from Out6 and InA's
// from InB. The preset name is padded with spaces to 14 bytes.
TEST_F(ModelTest, StoreOnlySettersSendNothing) {
    const std::uint8_t name[] = {'L', 'i', 'v', 'e'};
    model.SetPeqBandBypass(InB, 4, 1);
    model.SetEqBypassMask(Out3, 0b100);
    model.SetEqBypassMask(InA, 0b1);
    model.SetTestMode(3);
    model.SetSineIndex(17);
    model.SetPresetName(name);
    model.SetPresetUsed(29);
    EXPECT_TRUE(sink.sent.empty());
    EXPECT_TRUE(model.IsPeqBandBypassed(InB, 4));
    EXPECT_EQ(model.GetEqBypassMask(Out6), 0b100);
    EXPECT_EQ(model.GetEqBypassMask(InB), 0b1);
    EXPECT_EQ(model.GetTestMode(), 3);
    EXPECT_EQ(model.GetSineIndex(), 17);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(model.GetPresetName()), 14),
              "Live          ");
    EXPECT_TRUE(model.IsPresetUsed(29));
    EXPECT_FALSE(model.IsPresetUsed(30));
}

// Used flags come one byte per preset number: 0xFF counts as used, 0xFE does not. A new set
// replaces the old one whole, a short one leaving the rest unused. Device info is 19 bytes: a
// longer input is cut to them, a shorter one writes only its prefix.
TEST_F(ModelTest, PresetUsedFlagsAndDeviceInfoClampToTheirSize) {
    BSTM flags(30, 0);
    flags[1] = 0xFF;
    flags[2] = 0xFE;
    flags[29] = 0xFF;
    model.SetPresetUsedFlags(flags);
    EXPECT_TRUE(model.IsPresetUsed(1));
    EXPECT_FALSE(model.IsPresetUsed(2));
    EXPECT_TRUE(model.IsPresetUsed(29));
    model.SetPresetUsedFlags(BSTM{0xFF, 0xFF}); // short reply: the rest are empty
    EXPECT_TRUE(model.IsPresetUsed(1));
    EXPECT_FALSE(model.IsPresetUsed(29));

    BSTM info(40);
    for (int i = 0; i < 40; ++i)
        info[i] = std::uint8_t(i + 1);
    model.SetDeviceInfo(info); // only 19 bytes are the block
    EXPECT_EQ(model.GetDeviceInfo()[18], 19);
    model.SetDeviceInfo(BSTM{0xAA, 0xBB}); // a short block keeps the rest
    EXPECT_EQ(model.GetDeviceInfo()[0], 0xAA);
    EXPECT_EQ(model.GetDeviceInfo()[1], 0xBB);
    EXPECT_EQ(model.GetDeviceInfo()[2], 3);
}

// After a recall, bytes 0 and 1 of the image stay and bytes 2..609 are the processor's.
TEST_F(ModelTest, ParameterDumpKeepsBytesZeroAndOne) {
    // Packets 0 to 11 are held back: the image must stay the factory block until packet 12.
    for (int k = 0; k < LUnitControl::LastParameterPacket; ++k) {
        model.ReceiveParameterPacket(packet(k, 7));
        EXPECT_EQ(model.GetImage(), FactoryPresetBlock())
            << "packet " << k << " changed the image early";
    }
    // Packet 12 ends the dump: offsets 600 to 609 come from it, the last of the 610-byte image,
    // and each byte from 2 on equals 7 plus its offset.
    model.ReceiveParameterPacket(packet(12, 7));
    const PresetImage& img = model.GetImage();
    EXPECT_EQ(img[0], 0);
    EXPECT_EQ(img[1], 0);
    for (int i = 2; i < Preset::Size; ++i)
        ASSERT_EQ(img[i], std::uint8_t(7 + i)) << "byte " << i;
    EXPECT_TRUE(sink.sent.empty());
}

// Packet numbers above 12, over-long and empty packets must not write outside the buffer.
TEST_F(ModelTest, ParameterPacketsOutOfRangeAreDropped) {
    for (int k = 0; k < LUnitControl::LastParameterPacket; ++k)
        model.ReceiveParameterPacket(packet(k, 7));
    // Packets 13 and 255 lie past the image and an empty packet has no number; none may write or
    // complete the dump.
    model.ReceiveParameterPacket(packet(13, 99));
    model.ReceiveParameterPacket(packet(255, 99));
    model.ReceiveParameterPacket(BSTM{});
    EXPECT_EQ(model.GetImage(), FactoryPresetBlock());
    // The image is checked to its last byte, so no data byte past it may land; a dump never sets a
    // slot number.
    model.ReceiveParameterPacket(packet(12, 7, 80)); // 80 data bytes: only 50 belong to packet 12
    const PresetImage& img = model.GetImage();
    for (int i = 2; i < Preset::Size; ++i)
        ASSERT_EQ(img[i], std::uint8_t(7 + i)) << "byte " << i;
    for (int n = 1; n <= LUnitControl::PresetCount; ++n)
        EXPECT_EQ(model.GetSlotNumber(n), 0) << n;
    // Its two bytes fill 600 and 601, while 602 keeps the value from the earlier packet 12, so the
    // buffer is not cleared between dumps.
    model.ReceiveParameterPacket(BSTM{12, 1, 2}); // a short last packet still completes the dump
    EXPECT_EQ(model.GetImage()[600], 1);
    EXPECT_EQ(model.GetImage()[601], 2);
    EXPECT_EQ(model.GetImage()[602], std::uint8_t(7 + 602));
}

// A stored preset fills slot n from 12 packets; its bytes 600..609 come from the last dump.
TEST_F(ModelTest, PresetPacketsFillTheSlot) {
    // A full dump with seed 7 first, so the slot's tail can be told from its seed-33 head.
    for (int k = 0; k <= LUnitControl::LastParameterPacket; ++k)
        model.ReceiveParameterPacket(packet(k, 7));
    for (int k = 0; k <= LUnitControl::LastPresetPacket; ++k) {
        EXPECT_EQ(model.GetSlotNumber(5), 0) << "slot filled before the last packet";
        // Preset packets fill bytes 0 to 599; the slot number stays 0 until the last.
        model.ReceivePresetPacket(5, packet(k, 33));
    }
    EXPECT_EQ(model.GetSlotNumber(5), 5);
    const PresetImage& slot = model.GetSlotImage(5);
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(slot[i], std::uint8_t(33 + i)) << "byte " << i;
    // These ten bytes are the dump's, not the preset packets'.
    for (int i = 600; i < Preset::Size; ++i)
        ASSERT_EQ(slot[i], std::uint8_t(7 + i)) << "byte " << i;
    // Slot 4 was never written and stays all zero.
    EXPECT_EQ(model.GetSlotImage(4), PresetImage{});
}

TEST_F(ModelTest, PresetPacketsForSlotsOutside1To30AreDropped) {
    // 0 and 31 lie just outside 1 to 30, -1 is negative, 255 the largest byte; none may fill or
    // number any slot.
    for (int n : {0, 31, -1, 255}) {
        SCOPED_TRACE(n);
        for (int k = 0; k <= LUnitControl::LastPresetPacket; ++k)
            model.ReceivePresetPacket(n, packet(k, 33));
        for (int s = 1; s <= LUnitControl::PresetCount; ++s) {
            EXPECT_EQ(model.GetSlotNumber(s), 0);
            EXPECT_EQ(model.GetSlotImage(s), PresetImage{});
        }
    }
    // Reading outside the range gives an empty image.
    EXPECT_EQ(model.GetSlotImage(31), PresetImage{});
}

TEST_F(ModelTest, CopyChannelKeepsNameMatrixAndLinkMask) {
    // Bulk sets every InA field without sending, and gives InB the mask 0b10, its own bit, so a
    // copy that overwrote the mask would show.
    sink.bulk = true;
    model.SetGate(InA, Gate);
    model.SetPeqBand(InA, 4, Band, 1);
    model.SetHighPass(InA, Xover);
    model.SetGain(InA, 123);
    model.SetPolarity(InA, 1);
    model.SetDelay(InA, 960);
    model.SetMute(InA, 1);
    model.SetEqBypassMask(InA, 0b01);
    model.SetLinkMask(InB, 0b10);
    sink.bulk = false;

    // CopyChannel takes source, then destination, and sends nothing even with bulk off. The side's
    // EQ bypass mask gains InB's bit because InA's is set: 0b01 becomes 0b11.
    model.CopyChannel(InA, InB);
    EXPECT_EQ(nameOf(InB), "InB");
    EXPECT_EQ(model.GetLinkMask(InB), 0b10);
    EXPECT_EQ(model.GetGate(InB), Gate);
    EXPECT_EQ(model.GetPeqBand(InB, 4), Band);
    EXPECT_TRUE(model.IsPeqBandBypassed(InB, 4));
    EXPECT_EQ(model.GetCrossover(InB), model.GetCrossover(InA));
    EXPECT_EQ(model.GetGain(InB), 123);
    EXPECT_TRUE(model.GetPolarity(InB));
    EXPECT_EQ(model.GetDelay(InB), 960);
    EXPECT_TRUE(model.IsMuted(InB));
    EXPECT_EQ(model.GetEqBypassMask(InB), 0b11);
    EXPECT_TRUE(sink.sent.empty());

    model.SetCompressor(Out1, Comp);
    // Out4 keeps its matrix 2 and mask 0b1000, its own bit 3, while the compressor is copied.
    model.CopyChannel(Out1, Out4);
    EXPECT_EQ(model.GetCompressor(Out4), Comp);
    EXPECT_EQ(model.GetMatrix(Out4), 2);
    EXPECT_EQ(model.GetLinkMask(Out4), 0b1000);
    EXPECT_EQ(nameOf(Out4), "Out4");
}

// Copies between an input and an output, or to channel 8, must leave the image byte for byte as it
// was.
TEST_F(ModelTest, CopyChannelAcrossSidesChangesNothing) {
    model.SetGain(InA, 10);
    const PresetImage before = model.GetImage();
    model.CopyChannel(InA, Out1);
    model.CopyChannel(Out1, InA);
    model.CopyChannel(InA, 8);
    EXPECT_EQ(model.GetImage(), before);
}

namespace {

// Records each row the model writes, keyed by row number, so tests can count rows and read their
// text.
class FakeLists : public PresetListView {
public:
    void SetRecallName(int row, const std::string& text) override { recall[row] = text; }
    void SetStoreName(int row, const std::string& text) override { store[row] = text; }
    std::map<int, std::string> recall, store;
};

} // namespace

TEST_F(ModelTest, PresetListHelpersFillTheDialogRows) {
    FakeLists lists;
    // The model writes preset rows through this view.
    model.SetPresetListView(&lists);
    model.ResetPresetNames();
    ASSERT_EQ(lists.recall.size(), 30u);
    ASSERT_EQ(lists.store.size(), 30u);
    // Recall rows run 1 to 30 and store rows 0 to 29, one lower for the same preset.
    EXPECT_EQ(lists.recall.begin()->first, 1);
    EXPECT_EQ(lists.recall.rbegin()->first, 30);
    EXPECT_EQ(lists.store.begin()->first, 0);
    EXPECT_EQ(lists.store.rbegin()->first, 29);
    EXPECT_EQ(lists.store[29], "Default Preset");

    // Byte 0 of the reply is skipped and the 14 name bytes follow; zero bytes show as spaces, so
    // the name reads Show A padded to 14. Preset 5 goes to recall row 5 and store row 4.
    const BSTM reply = {4, 'S', 'h', 'o', 'w', 0, 'A', 0, 0, 0, 0, 0, 0, 0, 0};
    model.SetPresetListName(5, reply);
    EXPECT_EQ(lists.recall[5], "Show A        ");
    EXPECT_EQ(lists.store[4], "Show A        ");

    lists.recall.clear();
    lists.store.clear();
    model.SetPresetListName(0, reply);
    model.SetPresetListName(31, reply);
    EXPECT_TRUE(lists.recall.empty() && lists.store.empty())
        << "rows outside 1..30 must be dropped";
    // The name is as long as the reply: one name byte gives X with no padding.
    model.SetPresetListName(30, BSTM{29, 'X'}); // a short reply gives a short name
    EXPECT_EQ(lists.recall[30], "X");
}
