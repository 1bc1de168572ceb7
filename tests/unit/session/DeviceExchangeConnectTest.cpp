// The exchange alone, on its connect: the handshake that sets the link up and reads
// everything, a foreign identity, and a locked panel's password prompt.
#include "tests/unit/session/DeviceExchangeFixture.h"

#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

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
