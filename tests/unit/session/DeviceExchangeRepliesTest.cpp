// The exchange alone, on the replies it gets: stray and late duplicates, replies too short for
// their handler, the link's end clearing every chain, and what each chain names as unfinished.
#include "tests/unit/session/DeviceExchangeFixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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
