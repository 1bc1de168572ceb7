// The main window's reply dispatcher and handshake steps, driven with crafted frames and
// no link (frames the handlers send are dropped, as without a processor).
#include "app/Startup.h"
#include "app/TfmMain.h"
#include "device/LUnitControl.h"
#include "device/McsCommands.h"
#include "dialogs/TfmExit.h"
#include "dialogs/TfmLockPassWord.h"
#include "dialogs/TfmProcess.h"
#include "platform/Environment.h"
#include "tests/RecordingEnvironment.h"
#include "tests/SessionTestAccess.h"
#include "tests/TestFrames.h"

#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class ExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto env = std::make_unique<RecordingEnvironment>();
        env_ = env.get();
        Environment::set(std::move(env));
        main_ = CreateForms();
        main_->tmStartConnect->stop(); // no scan in these tests
    }
    void TearDown() override {
        main_.reset();
        Environment::set(nullptr);
    }
    TfmMain& m() { return *main_; }
    // A frame from the open link, handed over as the link hands it (a reply time of 0).
    void linkFrame(const BSTM& frame) {
        SessionTestAccess::linkOwner(m().session()).OnLinkFrame(frame, 0);
    }
    // The identity reply of a connect, after which the editor asks for the lock status.
    void identified() {
        const std::string text = "ZX417 V010";
        linkFrame(reply(1, Mcs::REPLY_IDENTIFY, BSTM(text.begin(), text.end())));
    }

    RecordingEnvironment* env_ = nullptr;
    std::unique_ptr<TfmMain> main_;
};

} // namespace

TEST_F(ExchangeTest, SetDeviceIdKeepsItsRange) {
    const struct {
        int id;
        int expected;
    } cases[] = {{0, 1}, {255, 1}, {-3, 1}, {254, 254}, {7, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        m().SetDeviceId(1);
        m().SetDeviceId(c.id);
        EXPECT_EQ(m().session().commands().GetDeviceId(), c.expected);
        EXPECT_EQ(m().label("lbShowIdNumber")->text(), QString("ID : %1").arg(c.expected));
    }
}

TEST_F(ExchangeTest, ForeignUnitIdStartsTheScanTimerAndNothingElse) {
    SessionTestAccess::Connecting(m().session()) = 1;
    linkFrame(reply(2, Mcs::REPLY_CONNECT, {}));
    EXPECT_TRUE(m().tmComScan->isActive());
    EXPECT_EQ(m().session().IsOnline(), 0) << "reply 16 of another unit is not a connect reply";
    EXPECT_EQ(m().session().exchange().connecting(), 1);
}

TEST_F(ExchangeTest, ConnectReplyGoesOnline) {
    SessionTestAccess::Connecting(m().session()) = 1;
    linkFrame(reply(1, Mcs::REPLY_CONNECT, {}));
    EXPECT_EQ(m().session().exchange().connecting(), 0);
    EXPECT_EQ(m().session().IsOnline(), 1);
}

TEST_F(ExchangeTest, LockedPanelWaitsForThePassword) {
    linkFrame(reply(1, Mcs::REPLY_LOCK_STATUS, {0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(m().session().exchange().ackAction(), DeviceExchange::AckNone)
        << "a lock status nobody asked for is ignored";
    EXPECT_FALSE(m().session().exchange().unlockPromptPending());

    identified();
    linkFrame(reply(1, Mcs::REPLY_LOCK_STATUS, {0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(m().session().exchange().ackAction(), DeviceExchange::AckUnlockPending);
    EXPECT_TRUE(m().session().exchange().unlockPromptPending());
    // An unrelated acknowledgement (a poll, a setter) does not cancel the pending prompt.
    linkFrame(reply(1, Mcs::MCS_ACK, {}));
    EXPECT_EQ(m().session().exchange().ackAction(), DeviceExchange::AckUnlockPending);
    EXPECT_TRUE(m().session().exchange().unlockPromptPending());
    // The prompt opens and the pending state ends with it.
    SessionTestAccess::tmUnlockPromptTimer(m().session());
    EXPECT_EQ(env_->modals, std::vector<QString>{"fmLockPassWord"});
    EXPECT_EQ(m().session().exchange().ackAction(), DeviceExchange::AckNone);

    // Second answers to a re-sent request, locked or not, change nothing.
    for (std::uint8_t locked : {1, 0}) {
        linkFrame(reply(1, Mcs::REPLY_LOCK_STATUS, {0, 0, 0, 0, 0, locked}));
        EXPECT_EQ(m().session().exchange().ackAction(), DeviceExchange::AckNone);
        EXPECT_FALSE(m().session().exchange().unlockPromptPending());
    }
    EXPECT_EQ(env_->modals, std::vector<QString>{"fmLockPassWord"});
}

// Reply 45 hands the processor's verdict (payload byte 1) to the password prompt.
TEST_F(ExchangeTest, PasswordVerdictReachesThePrompt) {
    for (std::uint8_t verdict : {0, 1}) {
        SCOPED_TRACE(int(verdict));
        fmLockPassWord->ReplyState = 255;
        linkFrame(reply(1, Mcs::REPLY_PASS_SUBMIT, {0, verdict}));
        EXPECT_EQ(fmLockPassWord->ReplyState, verdict);
    }
}

// A reply too short for its handler ends the chain cleanly and says why.
TEST_F(ExchangeTest, ShortReplyEndsTheChainCleanly) {
    const struct {
        const char* name;
        int code;
        BSTM payload;
        DeviceExchange::AwaitedReply awaited; // the chain waits for this reply
    } cases[] = {
        {"preset flags", Mcs::REPLY_PRESET_FLAGS, BSTM(5, 0xFF), {}},
        {"preset name", Mcs::REPLY_PRESET_NAME, {3, 'A'}, {Mcs::REPLY_PRESET_NAME, 3}},
        {"lock status", Mcs::REPLY_LOCK_STATUS, {0, 0}, {}},
        {"parameter block", Mcs::MCS_PARAMETER_BLOCK, {}, {Mcs::MCS_PARAMETER_BLOCK, 0}},
        {"preset number", Mcs::REPLY_PRESET_NUMBER, {}, {Mcs::REPLY_PRESET_NUMBER, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env_->messages.clear();
        if (c.code == Mcs::REPLY_LOCK_STATUS) identified(); // the reply is then awaited
        SessionTestAccess::AckAction(m().session()) = DeviceExchange::AckReadStoredPreset;
        SessionTestAccess::Awaited(m().session()) = c.awaited;
        linkFrame(reply(1, c.code, c.payload));
        ASSERT_EQ(env_->messages.size(), 1u);
        EXPECT_TRUE(env_->messages[0].startsWith("Reply too short"));
        EXPECT_EQ(m().session().exchange().ackAction(), DeviceExchange::AckNone);
        EXPECT_FALSE(m().tmProcessShow->isActive())
            << "the progress window is not opened afterwards";
    }
    const PresetImage& f = FactoryPresetBlock();
    EXPECT_TRUE(std::equal(f.begin(), f.end(), m().model().GetImage().begin()))
        << "the model is untouched";
}

TEST_F(ExchangeTest, ParameterReadFillsTheModelAndEndsTheChain) {
    PresetImage image = FactoryPresetBlock();
    for (int i = 2; i < Preset::Size; ++i)
        image[i] = std::uint8_t(i * 7);
    linkFrame(reply(1, Mcs::REPLY_PRESET_FLAGS, BSTM(30, 0)));
    EXPECT_TRUE(m().tmProcessShow->isActive());
    linkFrame(reply(1, Mcs::REPLY_PRESET_NUMBER, {0}));
    for (int i = 0; i < 30; ++i) {
        BSTM name{std::uint8_t(i)};
        name.insert(name.end(), 14, ' ');
        linkFrame(reply(1, Mcs::REPLY_PRESET_NAME, name));
    }
    for (int k = 0; k < 13; ++k) {
        BSTM p{std::uint8_t(k)};
        for (int j = 0; j < 50; ++j)
            p.push_back(50 * k + j < Preset::Size ? image[50 * k + j] : 0);
        linkFrame(reply(1, Mcs::MCS_PARAMETER_BLOCK, p));
    }
    EXPECT_TRUE(std::equal(image.begin() + 2, image.end(), m().model().GetImage().begin() + 2));
    EXPECT_FALSE(m().tmProcessShow->isActive());
    EXPECT_TRUE(m().session().MetersRunning());
    EXPECT_FALSE(m().session().commands().IsBulkUpdate());
}

TEST_F(ExchangeTest, StoreAndRecallOfflineChangeNothing) {
    const std::uint8_t name[14] = {'X'};
    m().StorePreset(4, name);
    m().RecallPreset(5);
    EXPECT_EQ(m().session().exchange().ackAction(), DeviceExchange::AckNone);
    EXPECT_EQ(m().session().exchange().currentPreset(), 0);
    EXPECT_FALSE(m().model().IsPresetUsed(4));
}

TEST_F(ExchangeTest, CloseNeedsTheExitDialogsOk) {
    m().show();
    m().close();
    EXPECT_TRUE(m().isVisible()) << "the window stays open until the exit is confirmed";
    EXPECT_TRUE(fmExit->isVisible());
    m().close();
    EXPECT_TRUE(m().isVisible()) << "closing again without answering asks again";
    fmExit->btnOKClick();
    EXPECT_EQ(m().ExitConfirmed, 1);
    EXPECT_FALSE(m().isVisible());
}
