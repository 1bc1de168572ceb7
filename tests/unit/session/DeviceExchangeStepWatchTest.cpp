// The exchange alone, on its step watch: a chain asks again for a step its link no longer
// holds, waits while the link holds it, and a pending password prompt is no wait for the link.
#include "tests/unit/session/DeviceExchangeFixture.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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
