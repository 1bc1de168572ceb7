// The exchange alone: crafted replies in, the frames and link settings it hands to a recording
// sink out. No link, no session, no window.
#include "session/DeviceExchange.h"
#include "device/ChangeNames.h"
#include "device/LUnitControl.h"
#include "device/McsCodes.h"
#include "device/PresetBlock.h"
#include "tests/RecordingEnvironment.h"
#include "tests/TestFrames.h"
#include "tests/unit/session/RecordingExchangeSink.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

// Prints an unfinished operation as its key, fill-ins and outcome in a failed expectation.
inline void PrintTo(const UnfinishedOperation& op, std::ostream* os) {
    const ChangeNames::Name& name = op.change.name;
    *os << (name.key ? name.key : "(none)") << " " << name.arg1.toStdString() << " outcome "
        << int(op.outcome);
}

namespace {

using X = DeviceExchange;

// The tests' environment with every timer ten times shorter (the unlock prompt's delay
// 100 ms), for the life of a test.
struct FastTimers {
    FastTimers() {
        auto env = std::make_unique<RecordingEnvironment>();
        env->scale = [](int ms) { return std::max(1, ms / 10); };
        Environment::set(std::move(env));
    }
    ~FastTimers() { Environment::set(nullptr); }
};

// The identity of a processor this editor edits.
const BSTM Identity{'Z', 'X', '4', '1', '7', ' ', 'V', '0', '1', '0'};

// A preset file's body: the model's own image.
PresetFileBody bodyOf(const LUnitControl& m) {
    PresetFileBody body{};
    std::copy_n(m.GetImage().begin() + PresetFile::ImageOffset, PresetFile::BodySize, body.begin());
    return body;
}

class DeviceExchangeTest : public ::testing::Test {
protected:
    FastTimers timers; // first: the exchange's timer takes its interval when it is built
    RecordingExchangeSink sink;
    LUnitControl model{sink};
    DeviceExchange x{sink, model};

    // The timer with which a waiting chain looks at its link.
    QTimer& stepWatch() { return *x.findChild<QTimer*>("tmStepWatch"); }

    void take(std::uint8_t code, BSTM payload = {}) { x.TakeFrame(reply(1, code, payload)); }
    // The state after a connect: the processor answered and was identified. onlineTimeoutMs:
    // the link's time-out once identified (USB's is 5000).
    void goOnline(int onlineTimeoutMs = 1000) {
        x.LinkOpened(onlineTimeoutMs);
        take(Mcs::REPLY_CONNECT);
        take(Mcs::REPLY_IDENTIFY, Identity);
        take(Mcs::REPLY_LOCK_STATUS, BSTM(6, 0));
        take(Mcs::REPLY_PRESET_FLAGS, BSTM(30, 0));
        take(Mcs::REPLY_PRESET_NUMBER, {0});
        for (int i = 0; i < 30; ++i)
            take(Mcs::REPLY_PRESET_NAME, nameReply(i));
        for (int k = 0; k < 13; ++k)
            take(Mcs::MCS_PARAMETER_BLOCK, block(k));
        sink.clear();
    }
    static BSTM nameReply(int i) {
        BSTM p{std::uint8_t(i)};
        p.insert(p.end(), 14, ' ');
        return p;
    }
    static BSTM block(int k, std::uint8_t fill = 0) {
        BSTM p{std::uint8_t(k)};
        p.insert(p.end(), 50, fill);
        return p;
    }
    std::vector<BSTM> payloadsOf(int code) const {
        std::vector<BSTM> out;
        for (const auto& s : sink.sent)
            if (s.code == code) out.push_back(s.payload);
        return out;
    }
};

} // namespace

TEST_F(DeviceExchangeTest, ConnectHandshakeSetsTheLinkUpAndReadsEverything) {
    QSignalSpy identified(&x, &X::identified);
    QSignalSpy read(&x, &X::readFinished);
    QSignalSpy progress(&x, &X::progressStarted);
    x.LinkOpened(5000);
    EXPECT_TRUE(x.connecting());
    take(Mcs::REPLY_CONNECT);
    EXPECT_TRUE(x.online());
    EXPECT_FALSE(x.connecting());
    EXPECT_EQ(sink.log,
              (std::vector<std::string>{"frame 19", "poll pause 0", "retries 2", "timeout 5000"}));
    sink.clear();
    take(Mcs::REPLY_IDENTIFY, Identity);
    EXPECT_EQ(identified.count(), 1);
    EXPECT_TRUE(x.connected());
    // The link's online time-out (USB's here) before the lock-status request.
    EXPECT_EQ(sink.log, (std::vector<std::string>{"timeout 5000", "frame 44"}));
    sink.clear();
    take(Mcs::REPLY_LOCK_STATUS, BSTM(6, 0));
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(sink.sent[0].code, Mcs::MCS_GET_PRESET_FLAGS);
    EXPECT_EQ(sink.sent[0].queueFlag, Send::ReplaceWaiting);
    take(Mcs::REPLY_PRESET_FLAGS, BSTM(30, 0));
    ASSERT_EQ(progress.count(), 1);
    EXPECT_EQ(progress[0][0].value<X::Chain>(), X::Chain::ParameterRead);
    take(Mcs::REPLY_PRESET_NUMBER, {0});
    for (int i = 0; i < 30; ++i)
        take(Mcs::REPLY_PRESET_NAME, nameReply(i));
    for (int k = 0; k < 13; ++k)
        take(Mcs::MCS_PARAMETER_BLOCK, block(k, 0x5A));
    EXPECT_EQ(read.count(), 1);
    EXPECT_EQ(model.GetImage()[100], 0x5A);
    EXPECT_EQ(payloadsOf(Mcs::MCS_GET_PRESET_NAME).size(), 30u);
    EXPECT_EQ(payloadsOf(Mcs::MCS_READ_PARAMETERS).size(), 13u);
    EXPECT_EQ(sink.log.back(), "meters start");
}

TEST_F(DeviceExchangeTest, ForeignIdentityAsksToDisconnect) {
    QSignalSpy failed(&x, &X::identifyFailed);
    x.LinkOpened(1000);
    take(Mcs::REPLY_CONNECT);
    sink.clear();
    take(Mcs::REPLY_IDENTIFY, BSTM{'Z', 'X', '4', '1', '7', ' ', 'V', '0', '0', '9'});
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed[0][0].toString(), "SID_INFO_ERROR_VERSION");
    EXPECT_EQ(sink.log, (std::vector<std::string>{"frame 17", "poll pause 1"}));
    EXPECT_FALSE(x.online());
}

// Each chain from its request to its end: the frames in order, what the link was set to, and
// the chain's state once it ended.
TEST_F(DeviceExchangeTest, StoreWritesTheNameThenStoresThenPolls) {
    goOnline();
    QSignalSpy labels(&x, &X::presetLabelsChanged);
    QSignalSpy closed(&x, &X::progressClosed);
    const std::uint8_t name[14] = {'V', 'o', 'c', 'a', 'l', ' ', ' ',
                                   ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    x.StorePreset(4, name);
    take(Mcs::MCS_ACK);
    // Shown as the current preset only once the processor has stored it.
    EXPECT_NE(x.currentPreset(), 5);
    EXPECT_FALSE(model.IsPresetUsed(4));
    EXPECT_EQ(labels.count(), 0);
    take(Mcs::MCS_ACK);
    EXPECT_EQ(x.currentPreset(), 5);
    EXPECT_TRUE(model.IsPresetUsed(4));
    EXPECT_EQ(labels.count(), 1);
    // Both frames are steps of the one store the report names.
    ASSERT_GE(sink.sent.size(), 2u);
    EXPECT_EQ(sink.sent[0].operation, sink.sent[1].operation);
    EXPECT_EQ(QString::fromLatin1(sink.sent[0].operation.name.key), "SID_CHANGE_STORE");
    EXPECT_EQ(sink.sent[0].operation.name.arg1, "U05");
    EXPECT_EQ(sink.log,
              (std::vector<std::string>{"meters stop", "timeout 10000", "frame 38", "timeout 10000",
                                        "frame 33", "timeout 1000", "frame 18", "meters start"}));
    EXPECT_EQ(payloadsOf(Mcs::MCS_STORE_PRESET), std::vector<BSTM>{{5}});
    EXPECT_EQ(sink.sent.back().queueFlag, Send::ReplaceWaiting) << "the closing poll";
    EXPECT_EQ(closed.count(), 1);
    sink.clear();
    take(Mcs::MCS_ACK); // a later acknowledgement (of a setter) belongs to no step of the store
    EXPECT_TRUE(sink.log.empty()) << "the chain ended with its poll";
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(DeviceExchangeTest, RecallReadsTheParametersAfterItsAcknowledgement) {
    goOnline();
    QSignalSpy changed(&x, &X::modelChanged);
    x.RecallPreset(7);
    take(Mcs::MCS_ACK);
    for (int k = 0; k < 13; ++k)
        take(Mcs::MCS_PARAMETER_BLOCK, block(k, 0x33));
    EXPECT_EQ(sink.codes().front(), Mcs::MCS_RECALL_PRESET);
    EXPECT_EQ(payloadsOf(Mcs::MCS_RECALL_PRESET), std::vector<BSTM>{{7}});
    EXPECT_EQ(payloadsOf(Mcs::MCS_READ_PARAMETERS).size(), 13u);
    EXPECT_EQ(model.GetImage()[200], 0x33);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(x.currentPreset(), 7);
    // The read has ended: a late duplicate of a block reads nothing more.
    sink.clear();
    take(Mcs::MCS_PARAMETER_BLOCK, block(12, 0x44));
    take(Mcs::MCS_PARAMETER_BLOCK, block(0, 0x44));
    EXPECT_TRUE(sink.log.empty());
    EXPECT_EQ(model.GetImage()[20], 0x33);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(DeviceExchangeTest, UploadReadsEachStoredPresetAndSkipsTheRest) {
    goOnline();
    model.SetPresetUsed(1); // U02
    model.SetPresetUsed(6); // U07
    QSignalSpy done(&x, &X::uploadFinished);
    QSignalSpy advanced(&x, &X::progressAdvanced);
    x.UploadUnit();
    take(Mcs::REPLY_READ_EEPROM, BSTM(19, 0x11));
    for (int slot : {2, 7}) {
        take(Mcs::MCS_ACK); // the slot was selected
        for (int k = 0; k < 12; ++k)
            take(Mcs::REPLY_PRESET_BLOCK, block(k, std::uint8_t(slot)));
    }
    EXPECT_EQ(payloadsOf(Mcs::MCS_SELECT_PRESET), (std::vector<BSTM>{{2}, {7}}));
    EXPECT_EQ(payloadsOf(Mcs::MCS_READ_PRESET_BLOCK).size(), 24u);
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(advanced.count(), 1);
    EXPECT_TRUE(x.UnfinishedOperations().empty()) << "every stored preset was read";
    // A late duplicate of U07's last block and a later acknowledgement start nothing.
    sink.clear();
    take(Mcs::REPLY_PRESET_BLOCK, block(11, 7));
    take(Mcs::MCS_ACK);
    EXPECT_TRUE(sink.log.empty());
    EXPECT_EQ(done.count(), 1);
}

TEST_F(DeviceExchangeTest, UploadOfflineOrWithNothingStoredOnlySaysWhy) {
    QSignalSpy info(&x, &X::informationRequested);
    x.UploadUnit();
    goOnline();
    x.UploadUnit();
    ASSERT_EQ(info.count(), 2);
    EXPECT_EQ(info[0][0].toString(), "SID_INFO_CON_FIRST");
    EXPECT_EQ(info[1][0].toString(), "SID_INFO_NO_SAVE_EXIST");
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(DeviceExchangeTest, DownloadWritesTheInfoThenTwelveBlocksPerStoredRecord) {
    goOnline();
    UnitFileImage image;
    image.records[6][0] = 7; // the seventh record holds U07
    image.records[6][1] = 0xFF;
    for (int i = 2; i < UnitFile::RecordSize; ++i)
        image.records[6][std::size_t(i)] = std::uint8_t(i);
    QSignalSpy disconnect(&x, &X::disconnectRequested);
    QSignalSpy progress(&x, &X::progressStarted);
    x.DownloadUnit(image, "u.unt");
    ASSERT_EQ(progress.count(), 1);
    EXPECT_EQ(progress[0][0].value<X::Chain>(), X::Chain::Download);
    EXPECT_EQ(progress[0][1].toInt(), 1);
    take(Mcs::MCS_ACK); // download start
    take(Mcs::MCS_ACK); // info block
    for (int b = 0; b < 12; ++b)
        take(Mcs::REPLY_DOWNLOAD, {std::uint8_t(b)});
    std::vector<int> expected{Mcs::MCS_DOWNLOAD_START, Mcs::WRITE_EEPROM};
    expected.insert(expected.end(), 12, Mcs::DOWNLOAD);
    expected.push_back(Mcs::MCU_RESET);
    EXPECT_EQ(sink.codes(), expected);
    const auto blocks = payloadsOf(Mcs::DOWNLOAD);
    for (int b = 0; b < 12; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(blocks[std::size_t(b)][0], b);
        EXPECT_EQ(blocks[std::size_t(b)][1], 6) << "preset index of the record";
        EXPECT_EQ(blocks[std::size_t(b)][2], b == 0 ? 0xFF : std::uint8_t(1 + 50 * b))
            << "record byte 1 + 50b first";
    }
    EXPECT_EQ(disconnect.count(), 1);
    EXPECT_TRUE(x.UnfinishedOperations().empty()) << "the download ended with the reset";
    // A late duplicate of the last block's reply writes nothing more.
    sink.clear();
    take(Mcs::REPLY_DOWNLOAD, {11});
    take(Mcs::MCS_ACK);
    EXPECT_TRUE(sink.sent.empty());
    EXPECT_EQ(disconnect.count(), 1);
}

TEST_F(DeviceExchangeTest, PresetFileStreamsWithItsSyncsAndEndsOnTheSyncReply) {
    goOnline();
    QSignalSpy advanced(&x, &X::progressAdvanced);
    QSignalSpy closed(&x, &X::progressClosed);
    ASSERT_TRUE(x.StreamPresetFile(bodyOf(model), "p1.prs"));
    ASSERT_EQ(x.UnfinishedOperations().size(), 1u) << "the file streams until its sync reply";
    EXPECT_EQ(x.UnfinishedOperations()[0].change.name, ChangeNames::presetFile("p1.prs"));
    const auto codes = sink.codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), Mcs::MCS_SYNC), 2);
    EXPECT_GT(codes.size(), 100u) << "the file's frames go out";
    EXPECT_EQ(sink.log.back(), "timeout 5000");
    take(Mcs::MCS_ACK);
    take(Mcs::MCS_ACK);
    EXPECT_EQ(advanced.count(), 2) << "every acknowledgement advances the bar";
    sink.clear();
    take(Mcs::REPLY_SYNC);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(sink.log, (std::vector<std::string>{"timeout 1000", "meters start"}));
    EXPECT_TRUE(x.UnfinishedOperations().empty());
    // The stream has ended: the second sync's reply and later acknowledgements are no longer
    // its own.
    sink.clear();
    take(Mcs::REPLY_SYNC);
    take(Mcs::MCS_ACK);
    EXPECT_TRUE(sink.log.empty()) << "the meters are not started again";
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(advanced.count(), 2);
}

// The program runs the stream's progress window modally: the stream's replies come, and the
// stream may end, before StreamPresetFile returns. What it does after that sets no time-out:
// the link stays on the online time-out.
TEST_F(DeviceExchangeTest, PresetFileEndedInsideItsProgressWindowLeavesTheOnlineTimeOut) {
    for (int onlineTimeoutMs : {1000, 5000}) {
        SCOPED_TRACE(onlineTimeoutMs);
        goOnline(onlineTimeoutMs);
        const QMetaObject::Connection modal =
            QObject::connect(&x, &X::progressStarted, [&] { take(Mcs::REPLY_SYNC); });
        ASSERT_TRUE(x.StreamPresetFile(bodyOf(model), "p1.prs"));
        QObject::disconnect(modal);
        EXPECT_TRUE(x.UnfinishedOperations().empty()) << "the stream ended";
        std::vector<std::string> timeouts;
        std::copy_if(sink.log.begin(), sink.log.end(), std::back_inserter(timeouts),
                     [](const std::string& e) { return e.starts_with("timeout "); });
        EXPECT_EQ(timeouts, (std::vector<std::string>{
                                "timeout 50000", "timeout " + std::to_string(onlineTimeoutMs)}));
        x.LinkClosed();
    }
}

TEST_F(DeviceExchangeTest, CopyAndRereadRunTheParameterReadOnTheirAcknowledgement) {
    const struct {
        const char* name;
        bool (*start)(DeviceExchange&);
        int firstCode;
        const char* meters;
    } cases[] = {
        {"copy", [](DeviceExchange& e) { return e.RequestChannelCopy(2, 3, true); },
         Mcs::MCS_COPY_CHANNEL, nullptr},
        {"re-read", [](DeviceExchange& e) { return e.RequestReread(); }, Mcs::MCS_POLL,
         "meters pause"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        x.GoOffline();
        sink.clear();
        EXPECT_FALSE(c.start(x)) << "offline the caller does it in the model";
        EXPECT_TRUE(sink.sent.empty());
        goOnline();
        ASSERT_TRUE(c.start(x));
        if (c.meters) {
            EXPECT_EQ(sink.log.front(), c.meters);
        }
        EXPECT_EQ(sink.codes(), std::vector<int>{c.firstCode}) << "the read waits for the ack";
        take(Mcs::MCS_ACK);
        EXPECT_EQ(sink.codes(), (std::vector<int>{c.firstCode, Mcs::MCS_GET_PRESET_FLAGS}));
        // The read waits for the flags: a stray preset number does not step it.
        take(Mcs::REPLY_PRESET_NUMBER, {4});
        EXPECT_EQ(sink.codes().size(), 2u);
        take(Mcs::REPLY_PRESET_FLAGS, BSTM(30, 0));
        EXPECT_EQ(sink.codes().back(), Mcs::MCS_GET_PRESET_NUMBER);
        x.LinkClosed();
    }
}

// A chain's longer reply time-out ends with the chain, finished or failed: the step that ends
// it puts the link back on the online time-out its connect set, before anything else goes
// out, so the closing poll and every later frame wait no longer than on a link that ran no
// chain.
TEST_F(DeviceExchangeTest, EachChainEndsOnTheOnlineTimeout) {
    // The parameter read of a recall, copy or re-read, from its flags to its last block.
    const auto readUpToLastBlock = [&] {
        take(Mcs::REPLY_PRESET_FLAGS, BSTM(30, 0));
        take(Mcs::REPLY_PRESET_NUMBER, {0});
        for (int i = 0; i < 30; ++i)
            take(Mcs::REPLY_PRESET_NAME, nameReply(i));
        for (int k = 0; k < 12; ++k)
            take(Mcs::MCS_PARAMETER_BLOCK, block(k));
    };
    const struct {
        const char* name;
        std::function<void()> start; // runs the chain up to the reply that ends it
        std::function<void()> last;  // that reply
    } cases[] = {
        {"re-read",
         [&] {
             x.RequestReread();
             take(Mcs::MCS_ACK);
             readUpToLastBlock();
         },
         [&] { take(Mcs::MCS_PARAMETER_BLOCK, block(12)); }},
        {"copy",
         [&] {
             x.RequestChannelCopy(2, 3, true);
             take(Mcs::MCS_ACK);
             readUpToLastBlock();
         },
         [&] { take(Mcs::MCS_PARAMETER_BLOCK, block(12)); }},
        {"recall",
         [&] {
             x.RecallPreset(3);
             take(Mcs::MCS_ACK);
             for (int k = 0; k < 12; ++k)
                 take(Mcs::MCS_PARAMETER_BLOCK, block(k));
         },
         [&] { take(Mcs::MCS_PARAMETER_BLOCK, block(12)); }},
        {"store",
         [&] {
             const std::uint8_t name[14] = {'A', ' ', ' ', ' ', ' ', ' ', ' ',
                                            ' ', ' ', ' ', ' ', ' ', ' ', ' '};
             x.StorePreset(4, name);
             take(Mcs::MCS_ACK);
         },
         [&] { take(Mcs::MCS_ACK); }},
        {"upload",
         [&] {
             model.SetPresetUsed(1);
             x.UploadUnit();
             take(Mcs::REPLY_READ_EEPROM, BSTM(19, 0));
             take(Mcs::MCS_ACK);
             for (int k = 0; k < 11; ++k)
                 take(Mcs::REPLY_PRESET_BLOCK, block(k));
         },
         [&] { take(Mcs::REPLY_PRESET_BLOCK, block(11)); }},
        {"download",
         [&] {
             UnitFileImage image;
             image.records[1][0] = 2;
             image.records[1][1] = 0xFF;
             x.DownloadUnit(image, "u.unt");
             take(Mcs::MCS_ACK);
             take(Mcs::MCS_ACK);
             for (int b = 0; b < 11; ++b)
                 take(Mcs::REPLY_DOWNLOAD, {std::uint8_t(b)});
         },
         [&] { take(Mcs::REPLY_DOWNLOAD, {11}); }},
        {"preset file", [&] { ASSERT_TRUE(x.StreamPresetFile(bodyOf(model), "p.prs")); },
         [&] { take(Mcs::REPLY_SYNC); }},
        {"recall failed on a short block",
         [&] {
             x.RecallPreset(3);
             take(Mcs::MCS_ACK);
         },
         [&] { take(Mcs::MCS_PARAMETER_BLOCK); }},
    };
    for (int onlineTimeoutMs : {1000, 5000}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", online time-out " +
                         std::to_string(onlineTimeoutMs));
            goOnline(onlineTimeoutMs);
            c.start();
            sink.clear();
            c.last();
            ASSERT_FALSE(sink.log.empty());
            EXPECT_EQ(sink.log.front(), "timeout " + std::to_string(onlineTimeoutMs))
                << "first of all, the link is back on its online time-out";
            EXPECT_EQ(std::count_if(sink.log.begin(), sink.log.end(),
                                    [](const std::string& e) { return e.starts_with("timeout "); }),
                      1);
            x.LinkClosed();
        }
    }
}

TEST_F(DeviceExchangeTest, LockedPanelOpensThePromptOnceAfterItsDelay) {
    QSignalSpy prompt(&x, &X::unlockPromptRequested);
    // The prompt comes when its delay runs out: with the delay idle, none is on its way.
    const QTimer* delay = x.findChild<QTimer*>("tmUnlockPrompt");
    ASSERT_TRUE(delay);
    const auto promptsSoFar = [&] {
        EXPECT_FALSE(delay->isActive()) << "a prompt is on its way";
        return prompt.count();
    };
    // A lock status nobody asked for arms nothing.
    take(Mcs::REPLY_LOCK_STATUS, {0, 0, 0, 0, 0, 1});
    EXPECT_EQ(promptsSoFar(), 0);

    x.LinkOpened(1000);
    take(Mcs::REPLY_CONNECT);
    take(Mcs::REPLY_IDENTIFY, Identity);
    sink.clear();
    take(Mcs::REPLY_LOCK_STATUS, {0, 0, 0, 0, 0, 1});
    EXPECT_TRUE(sink.sent.empty()) << "a locked panel is not read";
    take(Mcs::MCS_ACK); // an unrelated acknowledgement does not cancel the prompt
    EXPECT_EQ(prompt.count(), 0) << "the prompt waits for its delay";
    ASSERT_TRUE(prompt.wait(5000));
    EXPECT_EQ(promptsSoFar(), 1) << "once";
    x.SetUnlockPromptOpen(true);
    x.UnlockPromptShown();
    // A new identity while the prompt is open: its lock-status answer does not re-arm it.
    take(Mcs::REPLY_IDENTIFY, Identity);
    take(Mcs::REPLY_LOCK_STATUS, {0, 0, 0, 0, 0, 1});
    EXPECT_EQ(promptsSoFar(), 1);
    x.SetUnlockPromptOpen(false);
    // The pending prompt has done its work: acknowledgements step a chain again (each one of
    // a streaming preset file advances its bar).
    QSignalSpy advanced(&x, &X::progressAdvanced);
    ASSERT_TRUE(x.StreamPresetFile(bodyOf(model), "p1.prs"));
    take(Mcs::MCS_ACK);
    EXPECT_EQ(advanced.count(), 1);
}

// The link re-sends a request that timed out, so an answer may come twice or unasked: only
// the awaited reply steps a chain.
TEST_F(DeviceExchangeTest, StrayAndLateDuplicateRepliesAreIgnored) {
    goOnline();
    x.RecallPreset(1);
    take(Mcs::MCS_ACK);
    take(Mcs::MCS_PARAMETER_BLOCK, block(0));
    sink.clear();
    const struct {
        const char* name;
        std::uint8_t code;
        BSTM payload;
    } cases[] = {
        {"late duplicate of block 0", Mcs::MCS_PARAMETER_BLOCK, block(0)},
        {"block from ahead", Mcs::MCS_PARAMETER_BLOCK, block(5)},
        {"stray preset name", Mcs::REPLY_PRESET_NAME, nameReply(3)},
        {"stray preset number", Mcs::REPLY_PRESET_NUMBER, {4}},
        {"stray stored block", Mcs::REPLY_PRESET_BLOCK, block(0)},
        {"stray download reply", Mcs::REPLY_DOWNLOAD, {0}},
        {"stray eeprom reply", Mcs::REPLY_READ_EEPROM, BSTM(19, 0)},
        {"stray preset flags", Mcs::REPLY_PRESET_FLAGS, BSTM(30, 0)},
        {"unasked lock status", Mcs::REPLY_LOCK_STATUS, {0, 0, 0, 0, 0, 1}},
        {"another unit's block 1", Mcs::MCS_PARAMETER_BLOCK, block(1)},
    };
    QSignalSpy wrongUnit(&x, &X::wrongUnitReply);
    QSignalSpy prompt(&x, &X::unlockPromptRequested);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint8_t unit = std::string(c.name).starts_with("another") ? 2 : 1;
        x.TakeFrame(reply(unit, c.code, c.payload));
        EXPECT_TRUE(sink.sent.empty());
        EXPECT_EQ(x.currentPreset(), 1);
    }
    EXPECT_EQ(wrongUnit.count(), 1);
    // The prompt would come when its delay runs out.
    EXPECT_FALSE(x.findChild<QTimer*>("tmUnlockPrompt")->isActive())
        << "the unasked lock status arms no prompt";
    EXPECT_EQ(prompt.count(), 0);
    take(Mcs::MCS_PARAMETER_BLOCK, block(1));
    EXPECT_EQ(payloadsOf(Mcs::MCS_READ_PARAMETERS), std::vector<BSTM>{{2}}) << "the chain goes on";
}

// A reply too short for its handler ends the chain that waited for it, at whatever step: the
// error is shown, the meters of an ended chain run again, and nothing of the chain follows.
TEST_F(DeviceExchangeTest, ShortReplyEndsItsChainAndSaysWhy) {
    const struct {
        const char* name;
        std::function<void()> start; // runs the chain until it waits for the reply
        std::uint8_t code;
        BSTM shortPayload;
        std::vector<BSTM> late; // a reply the chain would have taken, had it gone on
        bool metersAgain;       // a chain was running: the meters start again
    } cases[] = {
        {"preset flags during an upload",
         [&] {
             model.SetPresetUsed(0);
             x.UploadUnit();
             take(Mcs::REPLY_READ_EEPROM, BSTM(19, 0)); // U01 is selected next
         },
         Mcs::REPLY_PRESET_FLAGS,
         BSTM(5, 0xFF),
         {ack()},
         true},
        {"preset name of a re-read",
         [&] {
             x.RequestReread();
             take(Mcs::MCS_ACK);
             take(Mcs::REPLY_PRESET_FLAGS, BSTM(30, 0));
             take(Mcs::REPLY_PRESET_NUMBER, {0});
             for (int i = 0; i < 3; ++i)
                 take(Mcs::REPLY_PRESET_NAME, nameReply(i));
         },
         Mcs::REPLY_PRESET_NAME,
         {3, 'A'},
         {reply(1, Mcs::REPLY_PRESET_NAME, nameReply(3))},
         true},
        {"lock status of the handshake",
         [&] {
             x.LinkOpened(1000);
             take(Mcs::REPLY_CONNECT);
             take(Mcs::REPLY_IDENTIFY, Identity);
         },
         Mcs::REPLY_LOCK_STATUS,
         {0, 0},
         {reply(1, Mcs::REPLY_LOCK_STATUS, BSTM(6, 0))},
         false},
        {"parameter block of a recall",
         [&] {
             x.RecallPreset(2);
             take(Mcs::MCS_ACK);
         },
         Mcs::MCS_PARAMETER_BLOCK,
         {},
         {reply(1, Mcs::MCS_PARAMETER_BLOCK, block(0))},
         true},
        {"preset number of a re-read",
         [&] {
             x.RequestReread();
             take(Mcs::MCS_ACK);
             take(Mcs::REPLY_PRESET_FLAGS, BSTM(30, 0));
         },
         Mcs::REPLY_PRESET_NUMBER,
         {},
         {reply(1, Mcs::REPLY_PRESET_NUMBER, {0})},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        goOnline();
        c.start();
        QSignalSpy message(&x, &X::messageRequested);
        QSignalSpy cleared(&x, &X::chainsCleared);
        sink.clear();
        take(c.code, c.shortPayload);
        ASSERT_EQ(message.count(), 1);
        EXPECT_TRUE(message[0][0].toString().startsWith("Reply too short"));
        EXPECT_EQ(cleared.count(), 1);
        EXPECT_EQ(sink.log,
                  (c.metersAgain ? std::vector<std::string>{"timeout 1000", "meters start"}
                                 : std::vector<std::string>{}));
        sink.clear();
        for (const BSTM& late : c.late)
            x.TakeFrame(late);
        take(Mcs::MCS_ACK);
        EXPECT_TRUE(sink.log.empty()) << "nothing of the ended chain runs";
        EXPECT_EQ(message.count(), 1);
    }
}

TEST_F(DeviceExchangeTest, LinkEndClearsEveryChain) {
    const struct {
        const char* name;
        void (*start)(DeviceExchange&, LUnitControl&);
    } cases[] = {
        {"store",
         [](DeviceExchange& e, LUnitControl&) {
             const std::uint8_t n[14] = {};
             e.StorePreset(0, n);
         }},
        {"recall", [](DeviceExchange& e, LUnitControl&) { e.RecallPreset(3); }},
        {"upload",
         [](DeviceExchange& e, LUnitControl& m) {
             m.SetPresetUsed(0);
             e.UploadUnit();
         }},
        {"download",
         [](DeviceExchange& e, LUnitControl&) { e.DownloadUnit(UnitFileImage{}, "u.unt"); }},
        {"preset file",
         [](DeviceExchange& e, LUnitControl& m) { e.StreamPresetFile(bodyOf(m), "p1.prs"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        goOnline();
        c.start(x, model);
        QSignalSpy cleared(&x, &X::chainsCleared);
        x.LinkClosed();
        EXPECT_EQ(cleared.count(), 1);
        EXPECT_TRUE(x.UnfinishedOperations().empty());
        sink.clear();
        // Late replies of the ended chain: whatever it waited for, nothing follows.
        take(Mcs::MCS_ACK);
        take(Mcs::REPLY_SYNC);
        take(Mcs::REPLY_READ_EEPROM, BSTM(19, 0));
        take(Mcs::REPLY_PRESET_BLOCK, block(0));
        take(Mcs::REPLY_DOWNLOAD, {0});
        take(Mcs::MCS_PARAMETER_BLOCK, block(0));
        EXPECT_TRUE(sink.log.empty()) << "nothing of the old chain runs";
    }
}

// What a chain names as unfinished if its link ends after each of its steps: what still
// waits in the chain, never handed to the link, and an operation the processor acknowledged
// whose read to the screen had not finished. What the link holds it names itself, so a recall
// or copy names nothing until it is acknowledged, Link -> Set nothing until its re-read's first
// reply (its masks and copies before it are the link's to name).
TEST_F(DeviceExchangeTest, EachChainNamesWhatStillWaitsInIt) {
    using Ops = std::vector<UnfinishedOperation>;
    const auto op = [](ChangeNames::Name name, bool changesProcessor, Outcome outcome) {
        return UnfinishedOperation{{0, std::move(name), changesProcessor}, outcome};
    };
    const auto named = [](std::uint8_t code, BSTM payload = {}) {
        return ChangeNames::of(request(1, code, std::move(payload))).value();
    };
    const Ops none;
    const Ops storeU04 = {op(named(Mcs::MCS_STORE_PRESET, {4}), true, Outcome::NotSent)};
    const ChangeNames::Name download = ChangeNames::unitFileDownload("u.unt");
    const Ops downloadNotSent = {op(download, true, Outcome::NotSent)};
    const Ops downloadPart = {op(download, true, Outcome::PresetsEmptied)};
    // Whether some of a file went to the processor its frames in the link tell.
    const Ops presetFile = {op(ChangeNames::presetFile("p1.prs"), true, Outcome::NotSent)};
    const Ops upload = {op(ChangeNames::unitUpload(), false, Outcome::NoFileWritten)};
    const Ops recallRead = {op(named(Mcs::MCS_RECALL_PRESET, {2}), true, Outcome::NotReadBack)};
    const Ops copyRead = {op(named(Mcs::MCS_COPY_CHANNEL, {0, 2}), true, Outcome::NotReadBack)};
    const Ops linkSetRead = {op(ChangeNames::linkSelection(), true, Outcome::NotReadBack)};

    const auto acks = [this](int n) {
        for (int i = 0; i < n; ++i)
            take(Mcs::MCS_ACK);
    };
    const auto downloadBlocks = [this] {
        for (int b = 0; b < 12; ++b)
            take(Mcs::REPLY_DOWNLOAD, {std::uint8_t(b)});
    };
    const auto storedBlocks = [this] {
        for (int k = 0; k < 12; ++k)
            take(Mcs::REPLY_PRESET_BLOCK, block(k));
    };
    // The rest of a re-read once its flags came: the number, the names and the blocks.
    const auto restOfReread = [this] {
        take(Mcs::REPLY_PRESET_NUMBER, {0});
        for (int i = 0; i < 30; ++i)
            take(Mcs::REPLY_PRESET_NAME, nameReply(i));
        for (int k = 0; k < 13; ++k)
            take(Mcs::MCS_PARAMETER_BLOCK, block(k));
    };
    UnitFileImage image; // U07 and U09 stored
    for (int r : {6, 8}) {
        image.records[std::size_t(r)][0] = std::uint8_t(r + 1);
        image.records[std::size_t(r)][1] = 0xFF;
    }
    const std::uint8_t name[14] = {};

    struct Step {
        const char* what;
        std::function<void()> act;
        Ops expected;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"store U04",
         {{"asked: the name goes out, the store waits", [&] { x.StorePreset(3, name); }, storeU04},
          {"name acknowledged: the store frame goes out", [&] { acks(1); }, none},
          {"store acknowledged", [&] { acks(1); }, none}}},
        {"recall U02",
         {{"asked", [&] { x.RecallPreset(2); }, none},
          {"acknowledged: the read is asked for", [&] { acks(1); }, recallRead},
          {"the read's first block came", [&] { take(Mcs::MCS_PARAMETER_BLOCK, block(0)); },
           recallRead},
          {"the read's last block came",
           [&] {
               for (int k = 1; k < 13; ++k)
                   take(Mcs::MCS_PARAMETER_BLOCK, block(k));
           },
           none}}},
        {"channel copy",
         {{"asked", [&] { x.RequestChannelCopy(0, 2, true); }, none},
          {"acknowledged: the re-read is asked for", [&] { acks(1); }, copyRead},
          {"the re-read's flags came", [&] { take(Mcs::REPLY_PRESET_FLAGS, BSTM(30, 0)); },
           copyRead},
          {"the re-read finished", restOfReread, none}}},
        {"channel copy of Link -> Set, which reads nothing itself",
         {{"asked", [&] { x.RequestChannelCopy(0, 2, false); }, none},
          {"acknowledged", [&] { acks(1); }, none}}},
        {"Link -> Set's re-read",
         {{"asked", [&] { x.RequestReread(); }, none},
          {"acknowledged: the re-read is asked for", [&] { acks(1); }, none},
          {"the re-read's flags came", [&] { take(Mcs::REPLY_PRESET_FLAGS, BSTM(30, 0)); },
           linkSetRead},
          {"the re-read finished", restOfReread, none}}},
        {"unit download",
         {{"asked: only the start goes out", [&] { x.DownloadUnit(image, "u.unt"); },
           downloadNotSent},
          {"start acknowledged", [&] { acks(1); }, downloadPart},
          {"info acknowledged: U07's first block goes out", [&] { acks(1); }, downloadPart},
          {"U07 written: U09 goes out", downloadBlocks, downloadPart},
          {"U09 written: the reset ends it", downloadBlocks, none}}},
        {"preset file",
         {{"streamed", [&] { x.StreamPresetFile(bodyOf(model), "p1.prs"); }, presetFile},
          {"some acknowledged", [&] { acks(2); }, presetFile},
          {"sync answered", [&] { take(Mcs::REPLY_SYNC); }, none}}},
        {"preset file opened offline, then connected",
         {{"opened offline: nothing goes out",
           [&] {
               x.LinkClosed();
               x.GoOffline();
               ASSERT_TRUE(x.StreamPresetFile(bodyOf(model), "p1.prs"));
           },
           none},
          {"connected", [&] { goOnline(); }, none}}},
        {"upload of U02 and U07",
         {{"asked: the information is read",
           [&] {
               model.SetPresetUsed(1);
               model.SetPresetUsed(6);
               x.UploadUnit();
           },
           upload},
          {"information read: U02 selected", [&] { take(Mcs::REPLY_READ_EEPROM, BSTM(19, 0)); },
           upload},
          {"U02 read",
           [&] {
               acks(1);
               storedBlocks();
           },
           upload},
          {"U07 read: the upload ends",
           [&] {
               acks(1);
               storedBlocks();
           },
           none}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        goOnline();
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.what);
            step.act();
            // Each operation is named with the change its frames carry (Link -> Set's masks
            // and copies carry their own).
            Ops named = x.UnfinishedOperations();
            for (UnfinishedOperation& op : named) {
                const bool carried =
                    std::any_of(sink.sent.begin(), sink.sent.end(), [&](const auto& f) {
                        return f.operation.number == op.change.number &&
                               f.operation.name == op.change.name;
                    });
                EXPECT_TRUE(carried || op.change.name == ChangeNames::linkSelection())
                    << "no frame carries the operation";
                EXPECT_NE(op.change.number, 0u);
                op.change.number = 0;
            }
            EXPECT_EQ(named, step.expected);
        }
        x.LinkClosed();
        EXPECT_EQ(x.UnfinishedOperations(), none) << "the link's end clears the chains";
    }
}

// No chain waits forever: once the link has held a step's request for none of its reply
// time-out (its answer was taken, but not by the chain), the chain asks for that step again,
// as often as the link re-sends, and then ends the link as one that got no reply.
TEST_F(DeviceExchangeTest, EveryChainAsksAgainForAStepItsLinkNoLongerHolds) {
    UnitFileImage image; // U07 stored
    image.records[6][0] = 7;
    image.records[6][1] = 0xFF;
    const std::uint8_t name[14] = {'N', 'a', 'm', 'e'};
    const auto connectUpTo = [this](int names) {
        x.LinkOpened(1000);
        take(Mcs::REPLY_CONNECT);
        take(Mcs::REPLY_IDENTIFY, Identity);
        take(Mcs::REPLY_LOCK_STATUS, BSTM(6, 0));
        if (names < 0) return;
        take(Mcs::REPLY_PRESET_FLAGS, BSTM(30, 0));
        take(Mcs::REPLY_PRESET_NUMBER, {0});
        for (int i = 0; i < names; ++i)
            take(Mcs::REPLY_PRESET_NAME, nameReply(i));
    };
    const struct {
        const char* name;
        std::function<void()> start;
        int code; // of the step's request
    } cases[] = {
        {"connect read: the flags", [&] { connectUpTo(-1); }, Mcs::MCS_GET_PRESET_FLAGS},
        {"connect read: a preset name", [&] { connectUpTo(3); }, Mcs::MCS_GET_PRESET_NAME},
        {"connect read: a parameter block",
         [&] {
             connectUpTo(30);
             take(Mcs::MCS_PARAMETER_BLOCK, block(0));
         },
         Mcs::MCS_READ_PARAMETERS},
        {"re-read", [&] { x.RequestReread(); }, Mcs::MCS_POLL},
        {"recall", [&] { x.RecallPreset(5); }, Mcs::MCS_RECALL_PRESET},
        {"store: the name", [&] { x.StorePreset(3, name); }, Mcs::PRESETNAME},
        {"store: the store",
         [&] {
             x.StorePreset(3, name);
             take(Mcs::MCS_ACK);
         },
         Mcs::MCS_STORE_PRESET},
        {"channel copy", [&] { x.RequestChannelCopy(0, 2, true); }, Mcs::MCS_COPY_CHANNEL},
        {"upload: the information",
         [&] {
             model.SetPresetUsed(6);
             x.UploadUnit();
         },
         Mcs::READ_EEPROM},
        {"upload: a stored block",
         [&] {
             model.SetPresetUsed(6);
             x.UploadUnit();
             take(Mcs::REPLY_READ_EEPROM, BSTM(19, 0));
             take(Mcs::MCS_ACK);
             take(Mcs::REPLY_PRESET_BLOCK, block(0));
         },
         Mcs::MCS_READ_PRESET_BLOCK},
        {"download: the start", [&] { x.DownloadUnit(image, "u.unt"); }, Mcs::MCS_DOWNLOAD_START},
        {"download: a block",
         [&] {
             x.DownloadUnit(image, "u.unt");
             take(Mcs::MCS_ACK);
             take(Mcs::MCS_ACK);
             take(Mcs::REPLY_DOWNLOAD, {0});
         },
         Mcs::DOWNLOAD},
        {"preset file: its sync", [&] { ASSERT_TRUE(x.StreamPresetFile(bodyOf(model), "p1.prs")); },
         Mcs::MCS_SYNC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        x.LinkClosed();
        x.GoOffline();
        sink.link.reset();
        if (std::string(c.name).starts_with("connect read")) {
            sink.clear();
        } else {
            goOnline();
        }
        c.start();
        ASSERT_FALSE(sink.sent.empty());
        const RecordingExchangeSink::Sent step = sink.sent.back();
        ASSERT_EQ(step.code, c.code) << "the chain waits on this step";
        sink.clear();
        sink.link = ExchangeSink::LinkWait{.holdsStep = false, .timeoutMs = 1000, .maxResends = 2};
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !sink.log.empty() && sink.log.back() == "link ends unanswered"; }, 5000));
        // The watch ends with the link: nothing more is asked.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !stepWatch().isActive(); }, 5000));
        ASSERT_EQ(sink.sent.size(), 2u) << "asked again as often as the link re-sends";
        for (const auto& again : sink.sent) {
            EXPECT_EQ(again.code, step.code);
            EXPECT_EQ(again.payload, step.payload) << "the same request";
            EXPECT_EQ(again.operation, step.operation) << "a step of the same operation";
            EXPECT_EQ(again.queueFlag, Send::AlwaysQueue);
        }
        EXPECT_EQ(std::count(sink.log.begin(), sink.log.end(), "link ends unanswered"), 1);
    }
}

// A locked panel's prompt waits for the user, not for the link: the lock status was answered
// and nothing more is asked of the processor, however long the prompt takes to open.
TEST_F(DeviceExchangeTest, APendingPasswordPromptIsNoWaitForTheLink) {
    x.LinkOpened(1000);
    take(Mcs::REPLY_CONNECT);
    take(Mcs::REPLY_IDENTIFY, Identity);
    sink.link = ExchangeSink::LinkWait{.holdsStep = false, .timeoutMs = 1000, .maxResends = 2};
    take(Mcs::REPLY_LOCK_STATUS, {0, 0, 0, 0, 0, 1});
    sink.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stepWatch().isActive(); }, 5000));
    EXPECT_TRUE(sink.sent.empty()) << "the lock status asked again";
    EXPECT_EQ(std::count(sink.log.begin(), sink.log.end(), "link ends unanswered"), 0);
}

TEST_F(DeviceExchangeTest, AStepWaitsWhileItsLinkHoldsItAndEachStepHasItsOwnReasks) {
    goOnline();
    x.RecallPreset(5);
    const std::uint64_t recall = sink.LastHandedTicket();
    sink.clear();
    sink.asked.clear();
    // In flight or waiting behind other frames: the link's own time-outs and re-sends rule.
    sink.link = ExchangeSink::LinkWait{.holdsStep = true, .timeoutMs = 1000, .maxResends = 2};
    // Five reply time-outs of the watch looking at the link.
    QSignalSpy looks(&stepWatch(), &QTimer::timeout);
    ASSERT_TRUE(QTest::qWaitFor([&] { return looks.count() >= 5 * 1000 / 100; }, 5000));
    EXPECT_TRUE(sink.log.empty());
    EXPECT_EQ(std::count(sink.asked.begin(), sink.asked.end(), recall), std::ssize(sink.asked))
        << "the link is asked about the recall's own frame";
    sink.link->holdsStep = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink.sent.size() == 1; }, 5000));
    EXPECT_EQ(sink.sent[0].code, Mcs::MCS_RECALL_PRESET);
    const std::uint64_t again = sink.LastHandedTicket();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink.asked.back() == again; }, 5000))
        << "then about the frame that asks again";
    // The recall is acknowledged: the read's first block is a step of its own, asked again
    // twice before the link ends.
    take(Mcs::MCS_ACK);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !sink.log.empty() && sink.log.back() == "link ends unanswered"; }, 5000));
    EXPECT_EQ(payloadsOf(Mcs::MCS_READ_PARAMETERS), (std::vector<BSTM>{{0}, {0}, {0}}));
    EXPECT_EQ(payloadsOf(Mcs::MCS_RECALL_PRESET).size(), 1u);
    // A chain that ended waits for nothing.
    for (int k = 0; k < 13; ++k)
        take(Mcs::MCS_PARAMETER_BLOCK, block(k));
    sink.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stepWatch().isActive(); }, 5000));
    EXPECT_TRUE(sink.sent.empty());
}
