// The exchange alone, each chain from its request to its end: the frames in order, what the
// link was set to, and the chain's state once it ended (store, recall, upload, download,
// preset file, copy and re-read), and each chain's reply time-out ending with it.
#include "tests/unit/session/DeviceExchangeFixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>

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
