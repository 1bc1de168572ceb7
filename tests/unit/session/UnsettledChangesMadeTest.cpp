// What the link-broken report names for each kind of change, made as the editor makes it (the
// model's setters, the exchange's operations) and held by a real link whose processor has
// stopped answering: the first frame is written and never answered, the rest wait. The
// report names each change once, by the change its frames carry.
#include "device/LUnitControl.h"
#include "device/McsCodes.h"
#include "device/McsCommands.h"
#include "device/PresetBlock.h"
#include "device/PresetFile.h"
#include "dialogs/UnsettledChangesReport.h"
#include "platform/Environment.h"
#include "session/DeviceSession.h"
#include "tests/RecordingEnvironment.h"
#include "tests/SessionTestAccess.h"
#include "tests/TestFrames.h"
#include "tests/sim/SimHidBackend.h"
#include "tests/unit/session/UsbHandshake.h"

#include <QTest>

#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

// The report's texts in English, as the language table gives them.
class EnglishTexts : public Translator {
public:
    QString Translate(const QString& key) const override {
        static const std::map<QString, QString> texts = {
            {"SID_CHANGES_NOT_CONFIRMED_ONE",
             "Not confirmed (it may have been applied): %1. Check it after reconnecting."},
            {"SID_CHANGES_NOT_CONFIRMED_MANY",
             "Not confirmed (they may have been applied): %1. Check them after reconnecting."},
            {"SID_CHANGES_NOT_SENT_ONE", "Not sent: %1. Repeat it after reconnecting."},
            {"SID_CHANGES_NOT_SENT_MANY", "Not sent: %1. Repeat them after reconnecting."},
            {"SID_CHANGES_NO_FILE_WRITTEN", "Not finished: %1. No file was written."},
            {"SID_CHANGES_SEPARATOR", ", "},
            {"SID_CHANGE_GAIN", "%1 gain"},
            {"SID_CHANGE_MUTE", "%1 mute"},
            {"SID_CHANGE_LINK", "%1 link"},
            {"SID_CHANGE_COPY", "%1 copied from %2"},
            {"SID_CHANGE_STORE", "preset %1 store"},
            {"SID_CHANGE_RECALL", "preset %1 recall"},
            {"SID_CHANGE_DOWNLOAD", "preset %1 download"},
            {"SID_CHANGE_PRESET_NAME", "preset name"},
            {"SID_CHANGE_UNIT_FILE_DOWNLOAD", "unit download of %1"},
            {"SID_CHANGE_UNIT_UPLOAD", "unit upload"},
            {"SID_CHANGE_PRESET_FILE", "preset file %1"},
        };
        const auto found = texts.find(key);
        return found == texts.end() ? key : found->second;
    }
};

// A session online over a USB link to a simulated HID device, whose processor answers the
// handshake and then nothing.
class UnsettledChangesMadeTest : public ::testing::Test {
public: // the table's rows make their changes through these
    void SetUp() override {
        auto owned = std::make_unique<RecordingEnvironment>();
        env = owned.get();
        Environment::set(std::move(owned));
        device = env->hidDevices.plug(usb::ProcessorVendor, usb::ProcessorProduct);
    }
    void TearDown() override {
        session.reset();
        Environment::set(nullptr);
    }

    void answer(const BSTM& frame) { usb::answer(*env, device, frame); }
    bool written(std::size_t count) {
        return QTest::qWaitFor([&] { return device->writtenReports().size() >= count; }, 5000);
    }
    void answerNext(std::size_t count, const BSTM& frame) {
        ASSERT_TRUE(written(count + 1));
        answer(frame);
    }
    // Online and identified, nothing held, no idle poll; Out1 leads Out2 and Out3.
    void goOnline() {
        session = std::make_unique<DeviceSession>();
        session->AttachHidController();
        ASSERT_TRUE(session->HasHidDevice());
        usb::openAndHandshake(*session, *env, device);
        session->SetBulkUpdate(true); // the groups as a read leaves them: nothing is sent
        model().SetLinkMask(2, 0b111);
        model().SetLinkMask(3, 0);
        model().SetLinkMask(4, 0);
        session->SetBulkUpdate(false);
        sentBefore = device->writtenReports().size();
    }
    LUnitControl& model() { return session->model(); }
    DeviceExchange& exchange() { return session->exchange(); }
    // The level poll's request, as its timer sends it.
    void levelRequest() {
        session->commands().SendCommand(CM_MCS_CMD(1, Mcs::MCS_GET_LEVELS), Send::ReplaceWaiting,
                                        Send::WireFrame);
    }

    RecordingEnvironment* env = nullptr;
    std::shared_ptr<SimHidDevice> device;
    std::unique_ptr<DeviceSession> session;
    std::size_t sentBefore = 0;
};

// A preset file whose link masks differ from the processor's: Out1 alone.
PresetFileBody fileOfOtherGroups(const LUnitControl& model) {
    PresetImage image = model.GetImage();
    WriteWord(image.data(), Preset::LinkMaskOffset(2), 0b001);
    WriteWord(image.data(), Preset::LinkMaskOffset(3), 0b010);
    WriteWord(image.data(), Preset::LinkMaskOffset(4), 0b100);
    PresetFileBody body{};
    std::copy_n(image.begin() + PresetFile::ImageOffset, PresetFile::BodySize, body.begin());
    return body;
}

} // namespace

TEST_F(UnsettledChangesMadeTest, EachChangeIsNamedOnceByWhatItChanges) {
    const std::uint8_t lateSet[Preset::NameSize] = {'L', 'a', 't', 'e', ' ', 'S', 'e',
                                                    't', ' ', ' ', ' ', ' ', ' ', ' '};
    const struct {
        const char* name;
        std::function<void(UnsettledChangesMadeTest&)> make;
        const char* report;
    } cases[] = {
        {"a lone channel's setting", [](auto& t) { t.model().SetGain(6, 200); },
         "Not confirmed (it may have been applied): Out5 gain. Check it after reconnecting."},
        {"a leader's setting", [](auto& t) { t.model().SetGain(2, 200); },
         "Not confirmed (it may have been applied): Out1 gain. Check it after reconnecting."},
        // Its own frame, written, changes nothing on the processor; its leader's never left.
        {"a follower's edit", [](auto& t) { t.model().SetMute(3, 1); },
         "Not sent: Out2 mute. Repeat it after reconnecting."},
        {"followers' edits, one clicked twice",
         [](auto& t) {
             t.model().SetMute(3, 1);
             t.model().SetMute(4, 1);
             t.model().SetMute(4, 0);
         },
         "Not sent: Out2 mute, Out3 mute. Repeat them after reconnecting."},
        // However many moves wait, each is Out2's gain: Out1's is never named beside it.
        {"a follower's drag of hundreds of moves, the level poll between",
         [](auto& t) {
             for (int move = 0; move < 300; ++move) {
                 t.model().SetGain(3, std::uint16_t(100 + move % 150));
                 t.levelRequest();
             }
         },
         "Not sent: Out2 gain. Repeat it after reconnecting."},
        {"an unlink while a follower's edit waits",
         [](auto& t) {
             t.levelRequest();
             t.model().SetGain(3, 150);
             t.model().SetLinkMask(2, 0b001);
             t.model().SetLinkMask(3, 0b010);
         },
         "Not sent: Out2 gain, Out1 link, Out2 link. Repeat them after reconnecting."},
        {"a preset file, its link masks first",
         [](auto& t) {
             ASSERT_TRUE(t.exchange().StreamPresetFile(fileOfOtherGroups(t.model()), "p1.prs"));
         },
         "Not confirmed (it may have been applied): preset file p1.prs. Check it after "
         "reconnecting."},
        {"a preset file behind an unanswered level request",
         [](auto& t) {
             t.levelRequest();
             ASSERT_TRUE(t.exchange().StreamPresetFile(fileOfOtherGroups(t.model()), "p1.prs"));
         },
         "Not sent: preset file p1.prs. Repeat it after reconnecting."},
        {"a store cut after its name step", [&](auto& t) { t.exchange().StorePreset(2, lateSet); },
         "Not confirmed (it may have been applied): preset U03 store. Check it after "
         "reconnecting."},
        {"a store behind an unanswered level request",
         [&](auto& t) {
             t.levelRequest();
             t.exchange().StorePreset(2, lateSet);
         },
         "Not sent: preset U03 store. Repeat it after reconnecting."},
        {"a recall", [](auto& t) { t.exchange().RecallPreset(5); },
         "Not confirmed (it may have been applied): preset U05 recall. Check it after "
         "reconnecting."},
        {"a channel copy", [](auto& t) { t.exchange().RequestChannelCopy(2, 5, true); },
         "Not confirmed (it may have been applied): Out4 copied from Out1. Check it after "
         "reconnecting."},
        {"an upload",
         [](auto& t) {
             t.model().SetPresetUsed(1);
             t.exchange().UploadUnit();
         },
         "Not finished: unit upload. No file was written."},
        {"a download",
         [](auto& t) {
             UnitFileImage image;
             image.records[6][0] = 7;
             image.records[6][1] = 0xFF;
             t.exchange().DownloadUnit(image, "show.unt");
         },
         "Not confirmed (it may have been applied): unit download of show.unt. Check it after "
         "reconnecting."},
    };
    const EnglishTexts english;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        goOnline();
        c.make(*this);
        ASSERT_TRUE(written(sentBefore + 1)) << "the first frame made is written";
        EXPECT_EQ(UnsettledChangesReport::text(session->Unsettled(true), english).toStdString(),
                  c.report);
        session.reset();
    }
}

// A store is shown in the header once the processor has stored it: a store cut short leaves
// the preset shown as it was.
TEST_F(UnsettledChangesMadeTest, TheHeaderShowsAStoredSlotOnceTheStoreIsAcknowledged) {
    goOnline();
    const std::uint8_t lateSet[Preset::NameSize] = {'L', 'a', 't', 'e', ' ', 'S', 'e',
                                                    't', ' ', ' ', ' ', ' ', ' ', ' '};
    const int before = exchange().currentPreset();
    exchange().StorePreset(2, lateSet);
    ASSERT_TRUE(written(sentBefore + 1));
    EXPECT_EQ(exchange().currentPreset(), before) << "the name step alone stores nothing";
    EXPECT_FALSE(model().IsPresetUsed(2));
    answer(reply(1, Mcs::MCS_ACK));                     // the name
    answerNext(sentBefore + 1, reply(1, Mcs::MCS_ACK)); // the store
    ASSERT_TRUE(QTest::qWaitFor([&] { return exchange().currentPreset() == 3; }, 5000));
    EXPECT_TRUE(model().IsPresetUsed(2));
    EXPECT_TRUE(std::equal(lateSet, lateSet + Preset::NameSize, model().GetPresetName()));
}
