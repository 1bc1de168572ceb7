/*
 * Checks that ChangeNames::of turns a built change frame into a text key with up to two arguments,
 * and returns nothing for frames that change nothing or are too short. Frames come from the same
 * command classes the editor uses, encoded by LCmd::BuildFrame, so names are tested against real
 * wire layouts. One test sweeps every command code and ties naming to Mcs::ChangesProcessor, so
 * the two lists must change together. Channel arguments use the ChannelLayout short names, preset
 * arguments a letter and two digits.
 */
#include "device/ChangeNames.h"
#include "device/LCmd.h"
#include "device/McsCodes.h"
#include "device/McsCommands.h"
#include "tests/TestFrames.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace {

// Mode 1 gives the full wire frame with header, length, end markers and checksum, which is the
// form ChangeNames::of reads; unit id 1 throughout.
BSTM wire(const LCmd& cmd) {
    return LCmd::BuildFrame(cmd, 1);
}

// Omitted arguments default to empty strings, so a name with no channel or preset matches only
// when of() also leaves both arguments empty.
ChangeNames::Name named(const char* key, const char* arg1 = "", const char* arg2 = "") {
    return {key, QString::fromLatin1(arg1), QString::fromLatin1(arg2)};
}

} // namespace

// Each change frame as the editor builds it, named by its code and addressing bytes; the
// value bytes change nothing in the name.
TEST(ChangeNamesTest, ChangeFramesAreNamedByChannelAndWhatTheyChange) {
    // These all-zero buffers only give the name, block and lock frames their lengths; no case's
    // name depends on them.
    const std::array<std::uint8_t, 14> name14{};
    const std::array<std::uint8_t, 50> block{};
    // Worked traces: the copy frame carries source 2 then destination 3, and its name gives the
    // destination Out2 (channel 3) before the source Out1 (channel 2); an EQ band byte of 2 shows
    // as band 3; a store or recall index n shows as U and two digits, index 0 as F00, while
    // download index 4 shows one higher, as U05.
    const struct {
        const char* name;
        BSTM frame;
        ChangeNames::Name expected;
    } cases[] = {
        {"gain of Out1", wire(CM_MCS_GAIN(1, 2, 180)), named("SID_CHANGE_GAIN", "Out1")},
        {"mute of InB", wire(CM_MCS_MUTE(1, 1, 1)), named("SID_CHANGE_MUTE", "InB")},
        {"polarity of Out6", wire(CM_MCS_POLARITY(1, 7, 1)), named("SID_CHANGE_POLARITY", "Out6")},
        {"delay of Out2", wire(CM_MCS_DELAY(1, 3, 40)), named("SID_CHANGE_DELAY", "Out2")},
        {"EQ band 3 of InA: bands count from 1", wire(CM_MCS_PEQ(1, 0, 2, PeqBandRecord{}, 0)),
         named("SID_CHANGE_PEQ", "InA", "3")},
        {"EQ band 7 of Out4", wire(CM_MCS_PEQ(1, 5, 6, PeqBandRecord{}, 1)),
         named("SID_CHANGE_PEQ", "Out4", "7")},
        {"EQ bypass of Out3", wire(CM_MCS_CMD(1, Mcs::MCS_EQ_BYPASS, 4, 1)),
         named("SID_CHANGE_EQ_BYPASS", "Out3")},
        {"high-pass of InA", wire(CM_MCS_HIGH_PASS(1, 0, 20, 1)),
         named("SID_CHANGE_HIGH_PASS", "InA")},
        {"low-pass of Out5", wire(CM_MCS_LOW_PASS(1, 6, 200, 1)),
         named("SID_CHANGE_LOW_PASS", "Out5")},
        {"compressor of Out1", wire(CM_MCS_COMP(1, 2, CompressorRecord{})),
         named("SID_CHANGE_COMP", "Out1")},
        {"gate of InB", wire(CM_MCS_GATE(1, 1, GateRecord{})), named("SID_CHANGE_GATE", "InB")},
        {"matrix of Out2", wire(CM_MCS_MATRIX(1, 3, 2)), named("SID_CHANGE_MATRIX", "Out2")},
        {"link mask of InA", wire(CM_MCS_CMD(1, Mcs::MCS_LINK_MASK, 0, 3)),
         named("SID_CHANGE_LINK", "InA")},
        {"channel name of Out1", wire(CM_MCS_CHANNEL_NAME(1, 2, name14.data())),
         named("SID_CHANGE_CHANNEL_NAME", "Out1")},
        {"copy names the destination, then the source",
         wire(CM_MCS_CMD(1, Mcs::MCS_COPY_CHANNEL, 2, 3)),
         named("SID_CHANGE_COPY", "Out2", "Out1")},
        {"store into U05", wire(CM_MCS_CMD(1, Mcs::MCS_STORE_PRESET, 5)),
         named("SID_CHANGE_STORE", "U05")},
        {"recall of U30", wire(CM_MCS_CMD(1, Mcs::MCS_RECALL_PRESET, 30)),
         named("SID_CHANGE_RECALL", "U30")},
        {"recall of the factory preset", wire(CM_MCS_CMD(1, Mcs::MCS_RECALL_PRESET, 0)),
         named("SID_CHANGE_RECALL", "F00")},
        {"download of index 4 is U05, whatever the block",
         wire(CM_MCS_DOWNLOAD(1, 4, 11, 50, block.data())), named("SID_CHANGE_DOWNLOAD", "U05")},
        {"preset name", wire(CM_MCS_PRESETNAME(1, name14.data())), named("SID_CHANGE_PRESET_NAME")},
        {"unit download start", wire(CM_MCS_CMD(1, Mcs::MCS_DOWNLOAD_START)),
         named("SID_CHANGE_UNIT_DOWNLOAD")},
        {"unit information", wire(CM_MCS_WRITE_EEPROM(1, 1, 18, block.data())),
         named("SID_CHANGE_UNIT_INFO")},
        {"panel lock", wire(CM_MCS_SET_LOCK(1, name14.data())), named("SID_CHANGE_LOCK")},
        {"test tone", wire(CM_MCS_WORK_MODE(1, 1, 3)), named("SID_CHANGE_TEST_TONE")},
        {"a channel the processor lacks shows its number", wire(CM_MCS_GAIN(1, 9, 0)),
         named("SID_CHANGE_GAIN", "9")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ChangeNames::Name> name = ChangeNames::of(c.frame);
        // An ASSERT inside the loop ends the whole test, so a missing name stops before name-> is
        // read.
        ASSERT_TRUE(name.has_value());
        EXPECT_STREQ(name->key, c.expected.key);
        EXPECT_EQ(name->arg1, c.expected.arg1);
        EXPECT_EQ(name->arg2, c.expected.arg2);
    }
}

// Every code that changes the processor has a name, and no other code has one: a new
// setter code without a name would vanish from the link-end report.
TEST(ChangeNamesTest, ExactlyTheCodesThatChangeTheProcessorHaveNames) {
    // All 256 byte values, so a code added to the setter list without a name, or named without
    // changing the processor, fails here.
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        // Payload {2, 3, 0, 0} is long enough for every byte a name reads, such as channel, band,
        // copy source and destination, or preset index, so whether a name comes back depends only
        // on the code.
        const BSTM frame = request(1, std::uint8_t(code), {2, 3, 0, 0});
        EXPECT_EQ(ChangeNames::of(frame).has_value(), Mcs::ChangesProcessor(std::uint8_t(code)));
    }
}

// A frame too short for the bytes its name needs is not named, and the name never reads the
// end markers as payload: a gain frame without a channel byte has no channel.
TEST(ChangeNamesTest, ShortFramesAreNotNamed) {
    // Each frame stops just before the byte its name needs: the copy frame's first byte is the
    // source and its second the destination, so {2} has a source only.
    const struct {
        const char* name;
        BSTM frame;
    } cases[] = {
        {"nothing but the header", {0x10, 0x02, 0x00, 0x01, 0x01}},
        {"gain without a channel", request(1, Mcs::GAIN)},
        {"EQ band without a band byte", request(1, Mcs::PEQ, {0})},
        {"copy without a destination", request(1, Mcs::MCS_COPY_CHANNEL, {2})},
        {"store without a preset", request(1, Mcs::MCS_STORE_PRESET)},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ChangeNames::of(c.frame).has_value());
    }
}
