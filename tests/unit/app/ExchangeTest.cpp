// The main window's reply dispatcher and handshake steps, driven with crafted frames and
// no link: on the forms as at start-up (frames the handlers send are dropped, as without a
// processor), or on a main window that records every frame handed to its session.
#include "app/Startup.h"
#include "app/TfmMain.h"
#include "device/LUnitControl.h"
#include "device/McsCommands.h"
#include "device/PresetFile.h"
#include "dialogs/TfmExit.h"
#include "dialogs/TfmLockPassWord.h"
#include "dialogs/TfmProcess.h"
#include "platform/Environment.h"
#include "platform/LevelProgressBar.h"
#include "tests/RecordingEnvironment.h"
#include "tests/RecordingMain.h"
#include "tests/SessionTestAccess.h"
#include "tests/TestFrames.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Replies handed over as the open link hands them, on a fixture whose m() is the main window.
template <class Fixture> class WithLinkFrames : public Fixture {
protected:
    // A frame from the open link, handed over as the link hands it (a reply time of 0).
    void linkFrame(const BSTM& frame) {
        SessionTestAccess::linkOwner(this->m().session()).OnLinkFrame(frame, 0);
    }
    // The identity reply of a connect, after which the editor asks for the lock status.
    void identified() {
        const std::string text = "ZX417 V010";
        linkFrame(reply(1, Mcs::REPLY_IDENTIFY, BSTM(text.begin(), text.end())));
    }
};

class StartupForms : public ::testing::Test {
protected:
    void SetUp() override {
        auto env = std::make_unique<RecordingEnvironment>();
        // Timers ten times shorter: the password prompt's delay is 100 ms.
        env->scale = [](int ms) { return ms <= 1 ? ms : std::max(1, ms / 10); };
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

    RecordingEnvironment* env_ = nullptr;
    std::unique_ptr<TfmMain> main_;
};

using ExchangeTest = WithLinkFrames<StartupForms>;

// The main window on a recording session: every frame a chain hands over is recorded.
class ExchangeFramesTest : public WithLinkFrames<MainWindowFixture> {
protected:
    // A preset name reply: the number and 14 blanks.
    static BSTM nameReply(int i) {
        BSTM p{std::uint8_t(i)};
        p.insert(p.end(), 14, ' ');
        return p;
    }
};

// A preset file's body: the model's own image.
PresetFileBody bodyOf(const LUnitControl& model) {
    PresetFileBody body{};
    std::copy_n(model.GetImage().begin() + PresetFile::ImageOffset, PresetFile::BodySize,
                body.begin());
    return body;
}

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
    SessionTestAccess::AwaitConnectReply(m().session());
    linkFrame(reply(2, Mcs::REPLY_CONNECT, {}));
    EXPECT_TRUE(m().tmComScan->isActive());
    EXPECT_EQ(m().session().IsOnline(), 0) << "reply 16 of another unit is not a connect reply";
    EXPECT_EQ(m().session().exchange().connecting(), 1);
}

TEST_F(ExchangeTest, ConnectReplyGoesOnline) {
    SessionTestAccess::AwaitConnectReply(m().session());
    linkFrame(reply(1, Mcs::REPLY_CONNECT, {}));
    EXPECT_EQ(m().session().exchange().connecting(), 0);
    EXPECT_EQ(m().session().IsOnline(), 1);
}

TEST_F(ExchangeTest, LockedPanelWaitsForThePassword) {
    const std::vector<QString> prompt{"fmLockPassWord"};
    // The prompt comes when its delay runs out: with the delay idle, none is on its way.
    const QTimer* delay = m().session().exchange().findChild<QTimer*>("tmUnlockPrompt");
    ASSERT_TRUE(delay);
    linkFrame(reply(1, Mcs::REPLY_LOCK_STATUS, {0, 0, 0, 0, 0, 1}));
    EXPECT_FALSE(delay->isActive()) << "a lock status nobody asked for is ignored";
    EXPECT_TRUE(env_->modals.empty());

    identified();
    linkFrame(reply(1, Mcs::REPLY_LOCK_STATUS, {0, 0, 0, 0, 0, 1}));
    // An unrelated acknowledgement (a poll, a setter) does not cancel the pending prompt.
    linkFrame(reply(1, Mcs::MCS_ACK, {}));
    EXPECT_TRUE(env_->modals.empty()) << "the prompt waits for its delay";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !env_->modals.empty(); }, 5000));
    EXPECT_EQ(env_->modals, prompt);

    // Second answers to a re-sent request, locked or not, change nothing.
    for (std::uint8_t locked : {1, 0})
        linkFrame(reply(1, Mcs::REPLY_LOCK_STATUS, {0, 0, 0, 0, 0, locked}));
    EXPECT_FALSE(delay->isActive()) << "no second prompt is on its way";
    EXPECT_EQ(env_->modals, prompt);

    // The pending state ended with the prompt: acknowledgements count again (each one of a
    // streaming preset file moves its bar).
    SessionTestAccess::GoOnlineWithoutHandshake(m().session());
    ASSERT_TRUE(m().session().exchange().StreamPresetFile(bodyOf(m().model()), "p1.prs"));
    linkFrame(reply(1, Mcs::MCS_ACK, {}));
    EXPECT_EQ(fmProcess->ProgressBar->position(), 1);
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

// A reply too short for its handler ends its chain cleanly, at whatever step, and says why.
TEST_F(ExchangeFramesTest, ShortReplyEndsTheChainCleanly) {
    DeviceSession& s = m().session();
    const auto read = [this] {
        linkFrame(reply(1, Mcs::REPLY_PRESET_FLAGS, BSTM(30, 0)));
        EXPECT_TRUE(m().tmProcessShow->isActive()) << "the read's progress window comes later";
    };
    const struct {
        const char* name;
        std::function<void()> start; // runs the chain until it waits for the reply
        int code;
        BSTM payload;
    } cases[] = {
        {"preset flags during an upload",
         [&] {
             SessionTestAccess::GoOnlineWithoutHandshake(s);
             m().model().SetPresetUsed(0);
             m().UploadUnit();
             linkFrame(reply(1, Mcs::REPLY_READ_EEPROM, BSTM(19, 0))); // U01 is selected
             EXPECT_FALSE(s.Unsettled().operations.empty()) << "the upload runs";
         },
         Mcs::REPLY_PRESET_FLAGS, BSTM(5, 0xFF)},
        {"preset name of the read",
         [&] {
             read();
             linkFrame(reply(1, Mcs::REPLY_PRESET_NUMBER, {0}));
             for (int i = 0; i < 3; ++i)
                 linkFrame(reply(1, Mcs::REPLY_PRESET_NAME, nameReply(i)));
         },
         Mcs::REPLY_PRESET_NAME,
         {3, 'A'}},
        {"lock status of the handshake", [&] { identified(); }, Mcs::REPLY_LOCK_STATUS, {0, 0}},
        {"parameter block of a recall",
         [&] {
             SessionTestAccess::GoOnlineWithoutHandshake(s);
             m().RecallPreset(2);
             linkFrame(ack());
         },
         Mcs::MCS_PARAMETER_BLOCK,
         {}},
        {"preset number of the read", read, Mcs::REPLY_PRESET_NUMBER, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.start();
        env_->messages.clear();
        QSignalSpy cleared(&s.exchange(), &DeviceExchange::chainsCleared);
        linkFrame(reply(1, std::uint8_t(c.code), c.payload));
        ASSERT_EQ(env_->messages.size(), 1u);
        EXPECT_TRUE(env_->messages[0].startsWith("Reply too short"));
        EXPECT_EQ(cleared.count(), 1);
        EXPECT_TRUE(s.Unsettled().operations.empty());
        EXPECT_FALSE(m().tmProcessShow->isActive())
            << "the progress window is not opened afterwards";
        // Late replies of the ended chain: nothing follows, nothing is written into the model.
        m().sent.clear();
        linkFrame(ack());
        BSTM block0{0};
        block0.insert(block0.end(), 50, 0x77);
        linkFrame(reply(1, Mcs::MCS_PARAMETER_BLOCK, block0));
        EXPECT_TRUE(m().sent.empty());
        s.StopMeters();
        s.GoOffline();
    }
    const PresetImage& f = FactoryPresetBlock();
    EXPECT_TRUE(std::equal(f.begin(), f.end(), m().model().GetImage().begin()))
        << "the model is untouched";
}

TEST_F(ExchangeFramesTest, ParameterReadFillsTheModelAndEndsTheChain) {
    PresetImage image = FactoryPresetBlock();
    for (int i = 2; i < Preset::Size; ++i)
        image[i] = std::uint8_t(i * 7);
    linkFrame(reply(1, Mcs::REPLY_PRESET_FLAGS, BSTM(30, 0)));
    EXPECT_TRUE(m().tmProcessShow->isActive());
    linkFrame(reply(1, Mcs::REPLY_PRESET_NUMBER, {0}));
    for (int i = 0; i < 30; ++i)
        linkFrame(reply(1, Mcs::REPLY_PRESET_NAME, nameReply(i)));
    for (int k = 0; k < 13; ++k) {
        BSTM p{std::uint8_t(k)};
        for (int j = 0; j < 50; ++j)
            p.push_back(50 * k + j < Preset::Size ? image[50 * k + j] : 0);
        linkFrame(reply(1, Mcs::MCS_PARAMETER_BLOCK, p));
    }
    EXPECT_TRUE(std::equal(image.begin() + 2, image.end(), m().model().GetImage().begin() + 2));
    EXPECT_FALSE(m().tmProcessShow->isActive());
    EXPECT_EQ(m().sent.back().command, Mcs::MCS_POLL) << "the read ends with a poll";
    m().sent.clear();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m().sentWith(Mcs::MCS_GET_LEVELS).empty(); }, 5000))
        << "the meters run again";
    EXPECT_FALSE(m().session().commands().IsBulkUpdate());
}

TEST_F(ExchangeFramesTest, StoreAndRecallOfflineChangeNothing) {
    const std::uint8_t name[14] = {'X'};
    m().StorePreset(4, name);
    m().RecallPreset(5);
    EXPECT_TRUE(m().sent.empty());
    linkFrame(ack()); // no step of a store or recall waits for it
    EXPECT_TRUE(m().sent.empty());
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
