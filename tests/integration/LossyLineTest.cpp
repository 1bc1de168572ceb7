// The editor over a line that loses replies, or a processor that answers one frame late: a
// lost reply costs one reply time-out (the frame is written again and the next request goes
// out as soon as the answer came), a preset file completes, and a late answer is waited for
// and taken as its own frame's.
#include "tests/integration/FileTransferFixture.h"

#include <chrono>
#include <string>

using namespace transfer;

namespace {

// The editor's reply time-outs in these tests: the online one is 1000 ms, the chains' longer
// ones are scaled to 1000 ms too (editorEnvironment), the stream's 50 s to 5 s.
constexpr int ReplyTimeoutMs = 1000;

bool sameRequest(const SimLogEntry& a, const SimLogEntry& b) {
    return a.code == b.code && a.payload == b.payload;
}

bool linkOwn(const SimLogEntry& e) {
    return e.code == Mcs::MCS_GET_LEVELS || e.code == Mcs::MCS_POLL;
}

// For every request whose answer the simulator lost (level requests and polls aside): how
// long after the last copy of it arrived the next other request came, in ms, unless a reply
// was lost in between too. A frame whose
// reply is lost is written again, answered, and the chain's next request follows within a
// round trip or two; a hold of a reply time-out after the answer shows here.
std::vector<long> gapsAfterLostReplies(const std::vector<SimLogEntry>& log) {
    std::vector<long> gaps;
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (!log[i].answerLost || linkOwn(log[i])) continue;
        std::size_t last = i;
        std::size_t j = i + 1;
        for (; j < log.size(); ++j) {
            if (linkOwn(log[j])) continue;
            if (!sameRequest(log[j], log[i])) break;
            last = j;
        }
        if (last == i || j == log.size()) continue; // not re-sent, or the log ends there
        // Another reply lost in between (the link's question, a level request) costs its own
        // time-out.
        bool anotherLost = false;
        for (std::size_t k = last; k < j; ++k)
            anotherLost |= log[k].answerLost;
        if (anotherLost) continue;
        gaps.push_back(
            long(std::chrono::duration_cast<std::chrono::milliseconds>(log[j].at - log[last].at)
                     .count()));
    }
    return gaps;
}

::testing::AssertionResult eachLostReplyCostsOneTimeout(const SimProcessor& sim) {
    const std::vector<long> gaps = gapsAfterLostReplies(sim.log());
    if (gaps.empty()) return ::testing::AssertionFailure() << "no lost reply was re-sent";
    std::string all;
    bool held = false;
    for (long g : gaps) {
        all += std::to_string(g) + " ms ";
        held |= g >= ReplyTimeoutMs;
    }
    if (held)
        return ::testing::AssertionFailure()
               << "a request waited a reply time-out after a lost reply's answer: " << all;
    return ::testing::AssertionSuccess();
}

} // namespace

class LossyLineTest : public FileTransferTest {
protected:
    // Opens a preset file online and waits until its stream ended with the link still up.
    // Counts the answers the exchange took as the stream's.
    bool streamPresetFile(const PresetImage& img, int& answersTaken, int ms = 60000) {
        const QString path = dir_.filePath("p1.prs");
        if (!writeFile(path, presetFileBytes(img))) return false;
        env_->nextOpenFile = path;
        QSignalSpy advanced(&editor().session().exchange(), &DeviceExchange::progressAdvanced);
        editor().OpenClick();
        const bool done = QTest::qWaitFor(
            [&] {
                return !editor().session().HasOpenLink() ||
                       (sim_.requestCount(Mcs::MCS_SYNC) >= 2 && pendingOperations().empty());
            },
            ms);
        answersTaken = int(advanced.count());
        return done && editor().session().HasOpenLink();
    }
};

// A preset file over a line that loses 5 % of its replies completes, each lost reply costing
// one reply time-out; no late acknowledgement is taken for another frame's.
TEST_F(LossyLineTest, PresetFileCompletesWithLostReplies) {
    for (std::uint32_t seed : {3u, 4u}) {
        SCOPED_TRACE(seed);
        startEditor();
        ASSERT_TRUE(waitConnectedAndRead());
        quiet();
        SimFaults f;
        f.dropPercent = 5;
        f.seed = seed;
        const int droppedBefore = sim_.counters().repliesDropped;
        sim_.setFaults(f);
        const PresetImage img = editedImage(int(seed), "Lossy");
        int answers = 0;
        ASSERT_TRUE(streamPresetFile(img, answers)) << "the stream ends with the link up";
        EXPECT_GT(sim_.counters().repliesDropped - droppedBefore, 2);
        EXPECT_TRUE(sameBytes(sim_.currentImage(), img, 2, 600)) << "the processor holds the file";
        EXPECT_EQ(answers, 132) << "each frame of the stream answered once";
        EXPECT_TRUE(eachLostReplyCostsOneTimeout(sim_));
        main_.reset();
        sim_.setFaults({});
    }
}

// A processor busy with one frame of the stream answers it 3.5 s late (the stream waits 5 s
// here, its frames are re-sent after 1 s): the stream waits for it and goes on, and the
// answers to the frame's re-sent copies, which come right after it, are taken as its own.
TEST_F(LossyLineTest, StreamFrameAnsweredLateStillCompletes) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    quiet();
    SimFaults f;
    f.late = SimLateReply{Mcs::GAIN, 3, 3500};
    sim_.setFaults(f);
    const PresetImage img = editedImage(2, "Late");
    int answers = 0;
    ASSERT_TRUE(streamPresetFile(img, answers)) << "the stream ends with the link up";
    EXPECT_TRUE(sameBytes(sim_.currentImage(), img, 2, 600)) << "the processor holds the file";
    EXPECT_EQ(answers, 132) << "each frame of the stream answered once";
    EXPECT_GE(sim_.requestCount(Mcs::GAIN), 9) << "the late frame was written again meanwhile";
}

// One reply lost in a chain of reads or writes whose replies name their request (a preset
// name, a parameter block, a download's block) or in an acknowledged step: the request is
// written again after one reply time-out and the chain's next request follows its answer.
TEST_F(LossyLineTest, EachLostReplyCostsOneReplyTimeout) {
    const QString unitPath = dir_.filePath("unit.unt");
    ASSERT_TRUE(
        writeFile(unitPath, unitFileBytes({{2, editedImage(5, "Two")}}, DeviceInfoBlock{})));
    enum class Chain { ConnectRead, Recall, Download };
    const struct Case {
        const char* name;
        Chain chain;
        int lostReply; // counted from the chain's start (the connect read: from MCS_CONNECT)
    } cases[] = {
        {"a preset name of the connect read", Chain::ConnectRead, 8},
        {"a parameter block of the connect read", Chain::ConnectRead, 40},
        {"the recall's acknowledgement", Chain::Recall, 1},
        {"a parameter block of the recall's re-read", Chain::Recall, 5},
        {"the download's information block", Chain::Download, 2},
        {"a block of the download", Chain::Download, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimFaults f;
        f.dropNth = c.lostReply;
        const int droppedBefore = sim_.counters().repliesDropped;
        if (c.chain == Chain::ConnectRead) {
            sim_.clearLog();
            sim_.setFaults(f);
            startEditor();
            ASSERT_TRUE(waitConnectedAndRead());
        } else {
            startEditor();
            ASSERT_TRUE(waitConnectedAndRead());
            quiet();
            sim_.setFaults(f);
            if (c.chain == Chain::Recall) {
                QSignalSpy read(&editor().session().exchange(), &DeviceExchange::readFinished);
                editor().RecallPreset(3);
                ASSERT_TRUE(QTest::qWaitFor([&] { return read.count() > 0; }, 20000));
            } else {
                env_->nextOpenFile = unitPath;
                editor().DownloadClick();
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] {
                        return sim_.requestCount(Mcs::MCU_RESET) == 1 &&
                               !editor().session().HasOpenLink();
                    },
                    20000));
            }
        }
        EXPECT_EQ(sim_.counters().repliesDropped - droppedBefore, 1);
        EXPECT_TRUE(eachLostReplyCostsOneTimeout(sim_));
        main_.reset();
        sim_.setFaults({});
    }
}
