#include "tests/sim/SimFaults.h"

#include "device/McsCodes.h"
#include "tests/sim/SimHidBackend.h"
#include "tests/sim/SimProcessor.h"
#include "tests/sim/SimSession.h"
#include "tests/unit/sim/SimTestHelpers.h"

#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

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
    SimFaults copyThenLose;
    copyThenLose.strayCopy = SimStrayCopy{Mcs::MCS_CONNECT, 1, 30};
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
        {"the answer to connect twice, the next one lost", copyThenLose, "1 16+16 - 15"},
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

TEST(SimFaultsTest, ForeignAnswerNamesAnotherUnitWhereAsked) {
    const struct {
        const char* name;
        int occurrence;
        std::vector<int> units; // of the answers to three identify requests
    } cases[] = {
        {"the second answer", 2, {1, 2, 1}},
        {"every answer", 0, {2, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimProcessor p;
        SimFaults f;
        f.foreignAnswer = SimForeignAnswer{Mcs::MCS_IDENTIFY, c.occurrence, 2};
        p.setFaults(f);
        ask(p, cmd(Mcs::MCS_POLL)); // another request's answer is the processor's own
        std::vector<int> units;
        for (int i = 0; i < 3; ++i)
            for (const LCmd& r : ask(p, cmd(Mcs::MCS_IDENTIFY)))
                units.push_back(r.GetUnitId());
        EXPECT_EQ(units, c.units);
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

namespace {

// The delays of the replies to a run of polls, a "+" before a duplicate's.
std::string replyDelays(SimProcessor& p, int polls) {
    std::string s;
    for (int i = 0; i < polls; ++i) {
        const std::vector<SimOutput> out = p.handleFrame(frameOf(cmd(Mcs::MCS_POLL)));
        for (std::size_t k = 0; k < out.size(); ++k)
            s += (k ? "+" : s.empty() ? "" : " ") + std::to_string(out[k].delayMs);
    }
    return s;
}

} // namespace

// The seeded faults: the same seed gives the same delays and duplicates again (setFaults starts
// the sequence over), another seed gives others, and each stays within its bounds.
TEST(SimFaultsTest, SeededJitterAndDuplicatesRepeatForTheirSeed) {
    constexpr int Polls = 40;
    SimFaults f;
    f.delayMs = 10;
    f.delayJitterMs = 30;
    f.duplicatePercent = 50;
    f.duplicateDelayMs = 100;
    f.seed = 7;
    SimProcessor p;
    p.setFaults(f);
    const std::string first = replyDelays(p, Polls);
    p.setFaults(f);
    EXPECT_EQ(replyDelays(p, Polls), first) << "the same seed gives the same run";
    f.seed = 8;
    p.setFaults(f);
    EXPECT_NE(replyDelays(p, Polls), first) << "another seed gives another run";

    f.seed = 7;
    p.setFaults(f);
    int duplicated = 0;
    std::set<int> delays;
    for (int i = 0; i < Polls; ++i) {
        const std::vector<SimOutput> out = p.handleFrame(frameOf(cmd(Mcs::MCS_POLL)));
        ASSERT_GE(out.size(), 1u);
        ASSERT_LE(out.size(), 2u);
        EXPECT_GE(out[0].delayMs, 10);
        EXPECT_LE(out[0].delayMs, 40);
        delays.insert(out[0].delayMs);
        if (out.size() == 2) {
            ++duplicated;
            EXPECT_EQ(out[1].bytes, out[0].bytes);
            EXPECT_GE(out[1].delayMs, out[0].delayMs + 100);
            EXPECT_LE(out[1].delayMs, out[0].delayMs + 130);
        }
    }
    EXPECT_GT(duplicated, 5) << "about half the replies come twice";
    EXPECT_LT(duplicated, 35);
    EXPECT_GT(delays.size(), 5u) << "the delays vary";

    // Without jitter and chance the seed changes nothing.
    SimFaults plain;
    plain.delayMs = 10;
    plain.seed = 99;
    p.setFaults(plain);
    EXPECT_EQ(replyDelays(p, 3), "10 10 10");
}

// Seeded loss: the same seed loses the same replies again, another seed others, and about the
// share asked for is lost.
TEST(SimFaultsTest, SeededLossRepeatsForItsSeed) {
    constexpr int Polls = 400;
    const auto lostPattern = [](SimProcessor& p) {
        std::string s;
        for (int i = 0; i < Polls; ++i)
            s += p.handleFrame(frameOf(cmd(Mcs::MCS_POLL))).empty() ? '-' : '1';
        return s;
    };
    SimFaults f;
    f.dropPercent = 5;
    f.seed = 11;
    SimProcessor p;
    p.setFaults(f);
    const std::string first = lostPattern(p);
    p.setFaults(f);
    EXPECT_EQ(lostPattern(p), first) << "the same seed loses the same replies";
    f.seed = 12;
    p.setFaults(f);
    EXPECT_NE(lostPattern(p), first) << "another seed loses others";
    const auto lost = std::count(first.begin(), first.end(), '-');
    EXPECT_GT(lost, 8) << "about 5 % of " << Polls;
    EXPECT_LT(lost, 40);
}

// A late answer: the answer to the second poll alone is held back (the connection keeps the
// replies in order, so what is asked meanwhile comes right after it).
TEST(SimFaultsTest, LateAnswerHoldsTheOneAskedFor) {
    SimFaults f;
    f.late = SimLateReply{Mcs::MCS_POLL, 2, 3000};
    SimProcessor p;
    p.setFaults(f);
    std::string delays;
    for (std::uint8_t code : {Mcs::MCS_POLL, Mcs::MCS_SYNC, Mcs::MCS_POLL, Mcs::MCS_POLL}) {
        const std::vector<SimOutput> out = p.handleFrame(frameOf(cmd(code)));
        ASSERT_EQ(out.size(), 1u);
        delays += (delays.empty() ? "" : " ") + std::to_string(out[0].delayMs);
    }
    EXPECT_EQ(delays, "0 0 3000 0");
}

// closeAfterFrames counts from setFaults on a connection that was open already; with
// closeUnanswered the last frame is taken (its setter applied) and not answered.
TEST(SimFaultsTest, SessionClosesCountedFromSetFaultsAndMayLeaveTheLastUnanswered) {
    for (bool unanswered : {false, true}) {
        SCOPED_TRACE(unanswered ? "unanswered" : "answered");
        SimProcessor p;
        SimSession s(p);
        EXPECT_EQ(s.receive(frameOf(cmd(Mcs::MCS_POLL))).size(), 1u);
        EXPECT_EQ(s.receive(frameOf(cmd(Mcs::MCS_POLL))).size(), 1u);
        SimFaults f;
        f.closeAfterFrames = 2;
        f.closeUnanswered = unanswered;
        p.setFaults(f);
        EXPECT_EQ(s.receive(frameOf(cmd(Mcs::MCS_POLL))).size(), 1u);
        EXPECT_FALSE(s.closeRequested()) << "the frames before setFaults do not count";
        EXPECT_EQ(s.receive(frameOf(CM_MCS_GAIN(1, 2, 123))).size(), unanswered ? 0u : 1u);
        EXPECT_TRUE(s.closeRequested());
        EXPECT_EQ(s.dropHeld(), unanswered);
        EXPECT_EQ(ReadWord(p.currentImage().data(), Preset::GainOffset(2)), 123)
            << "the last frame was taken";
        EXPECT_TRUE(s.receive(frameOf(CM_MCS_GAIN(1, 3, 124))).empty());
        EXPECT_NE(ReadWord(p.currentImage().data(), Preset::GainOffset(3)), 124)
            << "nothing after it is read";
    }
}

namespace {

// The simulated HID device with the simulator behind it, checked out and read: the reply
// codes it delivers (in order) and whether it left the bus.
struct HidRig {
    SimProcessor processor;
    SimHidBackend backend;
    std::shared_ptr<SimHidDevice> device;
    std::vector<int> codes;
    bool left = false;

    HidRig() {
        HidEvents events;
        events.deviceUnplug = [this](const HidDeviceInfo&) { left = true; };
        backend.setEvents(events);
        device = backend.plug(0x0168, 0x0821, &processor, 65, false);
        backend.enumerate();
        backend.checkOutByIndex(0);
        device->input().take();
    }
    // Reads what the device's input queue holds.
    void read() {
        std::vector<std::uint8_t> data;
        while (device->input().pop(data))
            if (data.size() > 5) codes.push_back(data[5]); // the reply's code
    }
    void write(std::uint8_t code) {
        BSTM report{0};
        const BSTM frame = frameOf(cmd(code));
        report.insert(report.end(), frame.begin(), frame.end());
        report.resize(65, 0);
        device->writeReport(report.data(), int(report.size()));
    }
};

} // namespace

// Over the HID device, replies with seeded delays still come in the order they were asked
// for, and a device whose session closes leaves the bus: after the replies it still writes,
// or at once, without them, when it stops mid-stream.
TEST(SimFaultsTest, HidDeviceKeepsReplyOrderAndLeavesWhenItsSessionCloses) {
    const std::vector<std::uint8_t> requests = {Mcs::MCS_CONNECT, Mcs::MCS_IDENTIFY, Mcs::MCS_SYNC,
                                                Mcs::MCS_GET_PRESET_NUMBER, Mcs::MCS_POLL};
    const std::vector<int> inOrder = {Mcs::REPLY_CONNECT, Mcs::REPLY_IDENTIFY, Mcs::REPLY_SYNC,
                                      Mcs::REPLY_PRESET_NUMBER, Mcs::MCS_ACK};
    const struct {
        const char* name;
        bool close;
        bool unanswered;
        std::vector<int> delivered;
    } cases[] = {
        {"stays", false, false, inOrder},
        {"closes after its frames", true, false, inOrder},
        {"stops mid-stream", true, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HidRig rig;
        SimFaults f;
        f.delayJitterMs = 60;
        f.seed = 3;
        f.closeAfterFrames = c.close ? int(requests.size()) : 0;
        f.closeUnanswered = c.unanswered;
        rig.processor.setFaults(f);
        for (std::uint8_t code : requests)
            rig.write(code);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                rig.read();
                return rig.codes.size() >= c.delivered.size() && rig.left == c.close;
            },
            2000));
        // Nothing more comes. A device that left delivers nothing (its leaving comes after
        // the replies it still writes); one that stays answers a later request after all of
        // its earlier replies.
        if (!c.close) {
            rig.write(Mcs::MCS_IDENTIFY);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    rig.read();
                    return rig.codes.size() > c.delivered.size() &&
                           rig.codes.back() == Mcs::REPLY_IDENTIFY;
                },
                2000));
            rig.codes.pop_back(); // the later request's reply
        }
        rig.read();
        EXPECT_EQ(rig.codes, c.delivered);
        EXPECT_EQ(rig.left, c.close);
        EXPECT_EQ(rig.device->isAttached(), !c.close);
    }
}
