#include "tests/sim/SimFaults.h"

#include "device/McsCodes.h"
#include "tests/sim/SimProcessor.h"
#include "tests/sim/SimSession.h"
#include "tests/unit/sim/SimTestHelpers.h"

#include <gtest/gtest.h>

using namespace simtest;

namespace {

// Codes of the replies to a run of polls and connects, "-" for a request left unanswered.
std::string answerCodes(SimProcessor& p, const std::vector<std::uint8_t>& requests) {
    std::string s;
    for (std::uint8_t code : requests) {
        const std::vector<LCmd> r = ask(p, cmd(code));
        if (!s.empty()) s += ' ';
        if (r.empty()) s += '-';
        for (std::size_t i = 0; i < r.size(); ++i)
            s += (i ? "+" : "") + std::to_string(r[i].GetCommand());
    }
    return s;
}

} // namespace

TEST(SimFaultsTest, DropsAndDuplicates) {
    const std::vector<std::uint8_t> run = {Mcs::MCS_POLL, Mcs::MCS_CONNECT, Mcs::MCS_POLL,
                                           Mcs::MCS_SYNC};
    SimFaults all;
    all.dropAll = true;
    SimFaults second;
    second.dropNth = 2;
    SimFaults fromThird;
    fromThird.dropFrom = 3;
    SimFaults acks;
    acks.dropReplyCodes = {Mcs::MCS_ACK};
    SimFaults connect;
    connect.dropRequestCodes = {Mcs::MCS_CONNECT};
    SimFaults twice;
    twice.duplicate = true;
    SimFaults connectTwice;
    connectTwice.duplicateRequestCodes = {Mcs::MCS_CONNECT};
    SimFaults stray;
    stray.stray = SimStrayReply{Mcs::MCS_POLL, 2, Mcs::REPLY_PRESET_BLOCK, {11}};
    const struct {
        const char* name;
        SimFaults faults;
        const char* codes;
    } cases[] = {
        {"healthy", SimFaults{}, "1 16 1 15"},
        {"drop all", all, "- - - -"},
        {"drop the second reply", second, "1 - 1 15"},
        {"drop from the third reply on", fromThird, "1 16 - -"},
        {"drop every ACK", acks, "- 16 - 15"},
        {"drop the answer to connect", connect, "1 - 1 15"},
        {"duplicate", twice, "1+1 16+16 1+1 15+15"},
        {"duplicate the answer to connect", connectTwice, "1 16+16 1 15"},
        {"stray reply after the second poll", stray, "1 16 1+40 15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimProcessor p;
        ask(p, cmd(Mcs::MCS_POLL)); // counted before the faults: dropNth starts again at setFaults
        p.setFaults(c.faults);
        EXPECT_EQ(answerCodes(p, run), c.codes);
    }
}

TEST(SimFaultsTest, DroppedAnswerStillAppliesTheSetter) {
    SimProcessor p;
    SimFaults f;
    f.dropAll = true;
    p.setFaults(f);
    EXPECT_TRUE(ask(p, CM_MCS_GAIN(1, 2, 100)).empty());
    EXPECT_EQ(ReadWord(p.currentImage().data(), Preset::GainOffset(2)), 100);
    EXPECT_EQ(p.counters().repliesDropped, 1);
}

TEST(SimFaultsTest, ChangesReplyBytes) {
    SimFaults garbage;
    garbage.garbage = {0x55, 0xAA, 0x10};
    SimFaults unit;
    unit.replyUnitId = 2;
    SimFaults model;
    model.identifyText = "ZX418 V010";
    SimFaults delay;
    delay.delayMs = 250;
    const struct {
        const char* name;
        SimFaults faults;
        const char* bytes;
        int delayMs;
    } cases[] = {
        {"healthy", SimFaults{}, "10 02 01 00 0B 13 5A 58 34 31 37 20 56 30 31 30 10 03 6F", 0},
        {"garbage in front", garbage,
         "55 AA 10 10 02 01 00 0B 13 5A 58 34 31 37 20 56 30 31 30 10 03 6F", 0},
        {"wrong unit id", unit, "10 02 02 00 0B 13 5A 58 34 31 37 20 56 30 31 30 10 03 6C", 0},
        {"wrong model", model, "10 02 01 00 0B 13 5A 58 34 31 38 20 56 30 31 30 10 03 60", 0},
        {"delayed", delay, "10 02 01 00 0B 13 5A 58 34 31 37 20 56 30 31 30 10 03 6F", 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimProcessor p;
        p.setFaults(c.faults);
        const std::vector<SimOutput> out = p.handleFrame(frameOf(cmd(Mcs::MCS_IDENTIFY)));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(hexFromBytes(out[0].bytes), c.bytes);
        EXPECT_EQ(out[0].delayMs, c.delayMs);
    }
}

TEST(SimFaultsTest, SessionClosesAfterItsFrames) {
    SimProcessor p;
    SimFaults f;
    f.closeAfterFrames = 2;
    p.setFaults(f);
    SimSession s(p);
    BSTM three;
    for (int i = 0; i < 3; ++i) {
        const BSTM poll = frameOf(cmd(Mcs::MCS_POLL));
        three.insert(three.end(), poll.begin(), poll.end());
    }
    EXPECT_EQ(s.receive(three).size(), 2u) << "the frames up to the limit are answered";
    EXPECT_TRUE(s.closeRequested());
    EXPECT_TRUE(s.receive(frameOf(cmd(Mcs::MCS_POLL))).empty());
    EXPECT_EQ(p.requestCount(Mcs::MCS_POLL), 2)
        << "frames after the limit never reach the processor";
    // Each connection counts its own frames.
    SimSession fresh(p);
    EXPECT_EQ(fresh.receive(frameOf(cmd(Mcs::MCS_POLL))).size(), 1u);
    EXPECT_FALSE(fresh.closeRequested());
}

TEST(SimFaultsTest, SessionReassemblesSplitRequests) {
    SimProcessor p;
    SimSession s(p);
    const BSTM f = frameOf(CM_MCS_GAIN(1, 2, 300));
    std::size_t answers = 0;
    for (std::uint8_t b : f)
        answers += s.receive(std::span<const std::uint8_t>(&b, 1)).size();
    EXPECT_EQ(answers, 1u);
    EXPECT_EQ(ReadWord(p.currentImage().data(), Preset::GainOffset(2)), 300);
}
