/*
 * Checks how SimProcessor's setters change its current preset image, comparing the image after one
 * request with the factory image plus the expected bytes at known offsets. Channels are indexed 0
 * for InA, 1 for InB and 2 to 7 for Out1 to Out6. Link masks decide which channels an edit
 * reaches. Compressor edits follow the edited channel's group even from a member. Gain, polarity,
 * mute and delay use only the edited channel's own mask. The matrix stays per channel. Channel
 * copies and the SimImageEdits::CopyRule and groupMask helpers are checked the same way, on fresh
 * processors or a factory image.
 */
#include "tests/sim/SimImageEdits.h"

#include "device/McsCodes.h"
#include "tests/sim/SimProcessor.h"
#include "tests/unit/sim/SimTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

using namespace simtest;

namespace {

// Bytes to lay over the factory image at offset; words go low byte first, so 300 is written as 2C
// 01.
struct Patch {
    int offset;
    BSTM bytes;
};

// One setter request and the patches that turn the factory image into the image expected after it.
struct SetterCase {
    const char* name;
    LCmd request;
    std::vector<Patch> patches; // the factory image with these bytes is the expected image
};

const std::uint8_t Name8[8] = {'K', 'i', 'c', 'k', 0, 0, 0, 0};
const std::uint8_t Name14[14] = {'C', 'h', 'u', 'r', 'c', 'h', ' ',
                                 ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// Channel record offsets, spelled out so a wrong layout constant cannot hide.
constexpr int InA = 16, InB = 76, Out1 = 136, Out2 = 210, Out4 = 358, Out6 = 506;

} // namespace

// Each setter lands at its offsets, answers ACK and touches nothing else.
TEST(SimImageEditsTest, SettersWriteTheirOffsets) {
    // Input records are 60 bytes apart and output records 74, so Out4 is 136 + 3 * 74 = 358. Mute
    // masks sit at 580 for inputs and 582 for outputs, one bit per channel of that side; any
    // nonzero value mutes, so mute 5 on InB sets only bit 1. PEQ band n sits at record offset 16 +
    // 6n, and its bypass bit n goes into the word at 584 + 2 * channel, so band 6 on Out1 sets
    // 0x40 at 588. EQ bypass words are 606 for inputs and 608 for outputs.
    const SetterCase cases[] = {
        {"gain InA", CM_MCS_GAIN(1, 0, 300), {{InA + 52, {0x2C, 0x01}}}},
        {"gain Out6", CM_MCS_GAIN(1, 7, 0), {{Out6 + 66, {0x00, 0x00}}}},
        {"mute Out3", CM_MCS_MUTE(1, 4, 1), {{582, {0x04, 0x00}}}},
        {"mute InB", CM_MCS_MUTE(1, 1, 5), {{580, {0x02, 0x00}}}},
        {"polarity InB", CM_MCS_POLARITY(1, 1, 1), {{InB + 54, {0x01, 0x00}}}},
        {"delay Out1", CM_MCS_DELAY(1, 2, 32640), {{Out1 + 70, {0x80, 0x7F}}}},
        {"delay InA", CM_MCS_DELAY(1, 0, 65280), {{InA + 56, {0x00, 0xFF}}}},
        {"matrix Out2", CM_MCS_MATRIX(1, 3, 3), {{Out2 + 8, {0x03, 0x00}}}},
        {"peq Out1 band 6 bypassed",
         CM_MCS_PEQ(1, 2, 6, PeqBandRecord{240, 300, 100, 6}, 1),
         {{Out1 + 16 + 36, {0xF0, 0x00, 0x2C, 0x01, 0x64, 0x06}}, {584 + 4, {0x40, 0x00}}}},
        {"peq InB band 0",
         CM_MCS_PEQ(1, 1, 0, PeqBandRecord{100, 20, 3, 1}, 0),
         {{InB + 16, {0x64, 0x00, 0x14, 0x00, 0x03, 0x01}}}},
        {"high pass InA",
         CM_MCS_HIGH_PASS(1, 0, 16, 20),
         {{InA + 46, {0x10, 0x00}}, {InA + 50, {0x14}}}},
        {"low pass Out4",
         CM_MCS_LOW_PASS(1, 5, 200, 4),
         {{Out4 + 12, {0xC8, 0x00}}, {Out4 + 15, {0x04}}}},
        {"compressor Out4",
         CM_MCS_COMP(1, 5, CompressorRecord{15, 12, 998, 2999, 0}),
         {{Out4 + 58, {0x0F, 0x0C, 0xE6, 0x03, 0xB7, 0x0B, 0x00, 0x00}}}},
        {"gate InB",
         CM_MCS_GATE(1, 1, GateRecord{10, 20, 30, 180}),
         {{InB + 8, {0x0A, 0x00, 0x14, 0x00, 0x1E, 0x00, 0xB4, 0x00}}}},
        {"link mask Out1", cmd(Mcs::MCS_LINK_MASK, 2, 0x07), {{Out1 + 72, {0x07, 0x00}}}},
        {"channel name Out2",
         CM_MCS_CHANNEL_NAME(1, 3, Name8),
         {{Out2, {'K', 'i', 'c', 'k', 0, 0, 0, 0}}}},
        {"EQ bypass InB", cmd(Mcs::MCS_EQ_BYPASS, 1, 1), {{606, {0x02, 0x00}}}},
        {"EQ bypass Out6", cmd(Mcs::MCS_EQ_BYPASS, 7, 1), {{608, {0x20, 0x00}}}},
        {"EQ active Out6", cmd(Mcs::MCS_EQ_BYPASS, 7, 0), {}},
        {"work mode", CM_MCS_WORK_MODE(1, 3, 5), {{600, {0x03, 0x00, 0x05, 0x00}}}},
        {"preset name", CM_MCS_PRESETNAME(1, Name14), {{2, BSTM(Name14, Name14 + 14)}}},
    };
    // A fresh processor per case keeps patches from piling up. Comparing every byte up to
    // Preset::Size catches stray writes anywhere, and names the offset of each wrong byte.
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        SimProcessor p;
        const std::vector<LCmd> r = ask(p, c.request);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].GetCommand(), Mcs::MCS_ACK);
        PresetImage want = FactoryPresetBlock();
        for (const Patch& patch : c.patches)
            std::copy(patch.bytes.begin(), patch.bytes.end(), want.begin() + patch.offset);
        const PresetImage got = p.currentImage();
        for (int i = 0; i < Preset::Size; ++i)
            EXPECT_EQ(got[std::size_t(i)], want[std::size_t(i)]) << "at image byte " << i;
    }
}

TEST(SimImageEditsTest, SettersFollowLinkGroups) {
    SimProcessor p;
    // Out1 leads Out1..Out3 as the link dialog leaves them: members' masks are 0.
    ask(p, cmd(Mcs::MCS_LINK_MASK, 2, 0x07));
    ask(p, cmd(Mcs::MCS_LINK_MASK, 3, 0x00));
    ask(p, cmd(Mcs::MCS_LINK_MASK, 4, 0x00));
    const CompressorRecord comp{3, 6, 10, 100, 150};
    ask(p, CM_MCS_COMP(1, 4, comp)); // edited on Out3, a member
    ask(p, CM_MCS_GAIN(1, 2, 250));  // edited on Out1, the leader
    ask(p, CM_MCS_MUTE(1, 3, 1));    // edited on Out2, a member: its own mask is 0
    const PresetImage img = p.currentImage();
    // Channels 2 to 4 form the group; Out4 to Out6 must keep the factory compressor and the
    // factory gain 280.
    for (int ch = 2; ch < 8; ++ch) {
        SCOPED_TRACE(ch);
        const bool inGroup = ch <= 4;
        // The compressor was sent to member Out3 and still reaches the whole group, unlike the
        // mute sent to member Out2.
        EXPECT_EQ(ReadCompressor(img.data() + Preset::CompressorOffset(ch)) == comp, inGroup);
        EXPECT_EQ(ReadWord(img.data(), Preset::GainOffset(ch)), inGroup ? 250 : 280);
    }
    EXPECT_EQ(ReadWord(img.data(), Preset::OutputMuteMask), 0x00) << "a member's mute alone";
    ask(p, CM_MCS_MUTE(1, 2, 1)); // the leader's
    EXPECT_EQ(ReadWord(p.currentImage().data(), Preset::OutputMuteMask), 0x07);
    // The matrix is per channel even inside a group.
    ask(p, CM_MCS_MATRIX(1, 2, 3));
    // Setting Out1's matrix to 3 leaves Out2's matrix word at 2.
    EXPECT_EQ(ReadWord(p.currentImage().data(), Preset::MatrixOffset(3)), 2);
}

// Gain, polarity, mute and delay go into exactly the channels of the edited channel's own
// mask, without any search: nothing for a member (mask 0), whatever the mask names else.
TEST(SimImageEditsTest, OwnMaskSettersWriteExactlyTheOwnMask) {
    // A setter under test: a request builder for a given channel, and a predicate saying whether
    // that channel's field left its factory value.
    struct Case {
        const char* name;
        std::function<LCmd(std::uint8_t ch)> request;
        std::function<bool(const PresetImage&, int ch)> changed;
    };
    // Builds a predicate that compares the word at offset(ch) with its factory value, 280 for gain
    // and 0 for polarity and delay.
    const auto word = [](int (*offset)(int), int factory) {
        return [offset, factory](const PresetImage& img, int ch) {
            return ReadWord(img.data(), offset(ch)) != factory;
        };
    };
    const Case setters[] = {
        {"gain", [](std::uint8_t ch) { return CM_MCS_GAIN(1, ch, 100); },
         word(Preset::GainOffset, 280)},
        {"polarity", [](std::uint8_t ch) { return CM_MCS_POLARITY(1, ch, 1); },
         word(Preset::PolarityOffset, 0)},
        {"delay", [](std::uint8_t ch) { return CM_MCS_DELAY(1, ch, 96); },
         word(Preset::DelayOffset, 0)},
        {"mute", [](std::uint8_t ch) { return CM_MCS_MUTE(1, ch, 1); },
         [](const PresetImage& img, int ch) {
             // Mute lives in a per-side mask, so the predicate tests the channel's bit within its
             // side, for example bit 2 for channel 4, Out3.
             return (ReadWord(img.data(), Preset::MuteMaskOffset(ch)) >>
                         ChannelLayout::sideBit(ch) &
                     1) != 0;
         }},
    };
    struct Edit {
        const char* name;
        int ch;
        std::vector<int> changed;
    };
    // InA leads InB; Out1 leads Out1..Out3; Out4's mask names Out5 only; Out6 is alone.
    const Edit edits[] = {
        {"input leader", 0, {0, 1}},
        {"input member", 1, {}},
        {"output leader", 2, {2, 3, 4}},
        {"output member", 3, {}},
        {"a mask without its own bit", 5, {6}},
        {"a channel alone", 7, {7}},
    };
    for (const Case& setter : setters) {
        for (const Edit& e : edits) {
            SCOPED_TRACE(std::string(setter.name) + ", " + e.name);
            SimProcessor p;
            // 0x03 groups InA and InB, 0x07 groups Out1 to Out3, and Out4's 0x10 names only Out5,
            // channel 6. So an edit on channel 5 must change channel 6 and not channel 5 itself.
            // Channels 6 and 7 keep their factory masks.
            const std::pair<int, int> masks[] = {{0, 0x03}, {1, 0}, {2, 0x07},
                                                 {3, 0},    {4, 0}, {5, 0x10}};
            for (auto [ch, mask] : masks)
                ask(p, cmd(Mcs::MCS_LINK_MASK, std::uint8_t(ch), std::uint8_t(mask)));
            ASSERT_EQ(ask(p, setter.request(std::uint8_t(e.ch))).size(), 1u);
            std::vector<int> changed;
            // Scanning all eight channels makes a write outside the expected set fail as well as a
            // missing one.
            for (int ch = 0; ch < ChannelLayout::Channels; ++ch)
                if (setter.changed(p.currentImage(), ch)) changed.push_back(ch);
            EXPECT_EQ(changed, e.changed);
        }
    }
}

TEST(SimImageEditsTest, HighAndLowPassLeaveEachOther) {
    SimProcessor p;
    ask(p, CM_MCS_HIGH_PASS(1, 2, 40, 3));
    ask(p, CM_MCS_LOW_PASS(1, 2, 250, 7));
    const CrossoverRecord x = ReadCrossover(p.currentImage().data() + Preset::CrossoverOffset(2));
    // The two setters share one crossover record, and each must leave the other's frequency and
    // slope in place.
    EXPECT_EQ(x, (CrossoverRecord{40, 250, 3, 7}));
}

TEST(SimImageEditsTest, CopyChannelKeepsNameMatrixAndLink) {
    SimProcessor p;
    ask(p, CM_MCS_COMP(1, 2, CompressorRecord{5, 2, 20, 200, 100}));
    ask(p, CM_MCS_PEQ(1, 2, 3, PeqBandRecord{130, 90, 40, 2}, 1));
    ask(p, CM_MCS_MUTE(1, 2, 1));
    ask(p, cmd(Mcs::MCS_EQ_BYPASS, 2, 1));
    // Out1 is channel 2 and Out5 channel 6; the edits before it give Out1 a compressor, a bypassed
    // band 3, a mute and EQ bypass.
    ASSERT_EQ(ask(p, cmd(Mcs::MCS_COPY_CHANNEL, 2, 6)).size(), 1u); // Out1 -> Out5
    const PresetImage img = p.currentImage();
    const std::uint8_t* out1 = img.data() + Preset::ChannelOffset(2);
    const std::uint8_t* out5 = img.data() + Preset::ChannelOffset(6);
    // Only bytes 10 to 71 of the record are copied. Out5 keeps its name from byte 0, its matrix
    // word and its link mask at 72.
    EXPECT_TRUE(std::equal(out1 + 10, out1 + 72, out5 + 10)) << "crossover through delay copied";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out5)), "Out5");
    EXPECT_EQ(ReadWord(out5, Preset::Out::Matrix), 1);
    EXPECT_EQ(ReadWord(out5, Preset::Out::LinkMask), 0x10);
    // Per-channel bits follow the copy. Band 3 bypass gives 0x08 for Out5, and the output mute and
    // EQ bypass words gain bit 4 beside Out1's bit 0, making 0x11.
    EXPECT_EQ(ReadWord(img.data(), Preset::BandBypassOffset(6)), 0x08);
    EXPECT_EQ(ReadWord(img.data(), Preset::OutputMuteMask), 0x11);
    EXPECT_EQ(ReadWord(img.data(), Preset::OutputEqBypass), 0x11);
}

// A copy reaches the destination's link group, or the destination alone.
TEST(SimImageEditsTest, CopyRuleDecidesWhichChannelsACopyReaches) {
    using SimImageEdits::CopyRule;
    // Out3's mask 0x1C sets bits 2 to 4, meaning Out3, Out4 and Out5, and both members' masks are
    // cleared.
    const std::vector<std::pair<int, int>> out3LeadsOut5 = {{4, 0x1C}, {5, 0}, {6, 0}};
    const struct {
        const char* name;
        CopyRule rule;
        std::vector<std::pair<int, int>> masks; // channel, link mask
        std::vector<int> reached;               // by Out1 -> Out5
    } cases[] = {
        {"into Out5's group, Out3 leading", CopyRule::IntoGroup, out3LeadsOut5, {4, 5, 6}},
        {"into Out5 alone", CopyRule::DestinationOnly, out3LeadsOut5, {6}},
        {"a channel alone is its own group", CopyRule::IntoGroup, {}, {6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimProcessor p;
        p.setCopyRule(c.rule);
        ask(p, CM_MCS_GAIN(1, 2, 123)); // Out1 alone
        for (auto [ch, mask] : c.masks)
            ask(p, cmd(Mcs::MCS_LINK_MASK, std::uint8_t(ch), std::uint8_t(mask)));
        ASSERT_EQ(ask(p, cmd(Mcs::MCS_COPY_CHANNEL, 2, 6)).size(), 1u);
        const PresetImage img = p.currentImage();
        std::vector<int> reached;
        // The scan starts at channel 3 so the source Out1, which holds 123, is not counted as
        // reached.
        for (int ch = 3; ch < ChannelLayout::Channels; ++ch)
            if (ReadWord(img.data(), Preset::GainOffset(ch)) == 123) reached.push_back(ch);
        EXPECT_EQ(reached, c.reached);
    }
}

// The fallback of the group rule when no mask holds the channel's bit.
TEST(SimImageEditsTest, GroupMaskFallback) {
    // Out1's mask names only itself, Out2's is 0 and Out3's 0x0C names Out3 and Out4, so Out2's
    // bit 1 is in none of these three masks.
    PresetImage img = FactoryPresetBlock();
    WriteWord(img.data(), Preset::LinkMaskOffset(2), 0x01);
    WriteWord(img.data(), Preset::LinkMaskOffset(3), 0x00);
    WriteWord(img.data(), Preset::LinkMaskOffset(4), 0x0C);
    // A channel whose own mask holds its bit gets that mask back, as here for Out1 and for Out3.
    EXPECT_EQ(SimImageEdits::groupMask(img, 2), 0x01);
    EXPECT_EQ(SimImageEdits::groupMask(img, 3), 0x01) << "the last mask read";
    EXPECT_EQ(SimImageEdits::groupMask(img, 4), 0x0C);
    WriteWord(img.data(), Preset::LinkMaskOffset(0), 0x00);
    EXPECT_EQ(SimImageEdits::groupMask(img, 0), 0x00) << "the first channel's own mask";
}
