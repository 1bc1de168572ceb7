// The panel lock, channel name, channel copy and test-signal dialogs of the running editor
// against the processor simulator.
#include "tests/integration/EditorFixture.h"
#include "tests/integration/MenuClick.h"
#include "tests/integration/TypeText.h"

#include "device/McsCodes.h"
#include "dialogs/TfmChNameList.h"
#include "dialogs/TfmChannelName.h"
#include "dialogs/TfmCopy.h"
#include "dialogs/TfmLockPassWord.h"
#include "dialogs/TfmLockSetup.h"
#include "dialogs/TfmTest.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"
#include "platform/TextCodec.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>

namespace {

bool contains(const std::vector<QString>& v, const QString& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

} // namespace

using PanelDialogsTest = EditorFixture;

// A locked processor asks for the password while connecting; a wrong one says so, the right
// one lets the read go on.
TEST_F(PanelDialogsTest, LockedProcessorPromptsForThePassword) {
    sim_.setLock(true, "K9Q2");
    startEditor();
    ASSERT_TRUE(QTest::qWaitFor([this] { return fmLockPassWord->isVisible(); }, 20000));
    EXPECT_TRUE(contains(env_->modals, "fmLockPassWord"));
    EXPECT_EQ(sim_.requestCount(Mcs::MCS_READ_PARAMETERS), 0)
        << "nothing is read before the password";

    fmLockPassWord->edName->setText("1111");
    fmLockPassWord->RzBmpButton1Click();
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return contains(env_->messages, "Password Error!!"); }, 5000));
    EXPECT_TRUE(fmLockPassWord->isVisible());
    EXPECT_EQ(fmLockPassWord->edName->text(), "****");

    fmLockPassWord->edName->setText("k9q2"); // typed in lower case, sent in upper case
    fmLockPassWord->RzBmpButton1Click();
    ASSERT_TRUE(waitConnectedAndRead());
    EXPECT_FALSE(fmLockPassWord->isVisible());
    EXPECT_EQ(sim_.requestCount(Mcs::MCS_READ_PARAMETERS), 13);
    EXPECT_EQ(sim_.requestCount(Mcs::PASS_SUBMIT), 2);
    EXPECT_EQ(editor().session().OpenLinkKind(), DeviceSession::LinkKind::Com);
}

// Cancelling the prompt drops the connection.
TEST_F(PanelDialogsTest, CancelledPasswordPromptDropsTheConnection) {
    sim_.setLock(true, "3719");
    startEditor();
    ASSERT_TRUE(QTest::qWaitFor([this] { return fmLockPassWord->isVisible(); }, 20000));
    fmLockPassWord->bnCancelClick();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !editor().session().HasOpenLink(); }, 5000));
    EXPECT_EQ(sim_.requestCount(Mcs::MCS_DISCONNECT), 1);
    EXPECT_EQ(sim_.requestCount(Mcs::MCS_READ_PARAMETERS), 0);
}

TEST_F(PanelDialogsTest, SettingTheLockOfflineSaysConnectFirst) {
    env_->ports.clear();
    startEditor();
    ASSERT_EQ(editor().session().IsOnline(), 0);
    editor().LockClick();
    ASSERT_TRUE(fmLockSetup->isVisible());
    fmLockSetup->RzBmpButton1Click();
    EXPECT_TRUE(contains(env_->messages, "You Must Connect First !!"));
    EXPECT_FALSE(fmLockSetup->isVisible());
    EXPECT_FALSE(sim_.isLocked());
}

// A lock code shorter than 4 characters was refused with only a beep. In each language, from
// the Setting menu, the refusal says the rule and the processor stays unlocked.
TEST_F(PanelDialogsTest, AShortLockCodeIsRefusedWithTheRuleSaid) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    const struct {
        const char* languageItem;
        const char* text;
    } languages[] = {{"English", "The Lock Password Must Be 4 Characters !!"},
                     {"ChineseSimplified", "锁定密码必须为 4 个字符 !!"}};
    for (const auto& l : languages) {
        SCOPED_TRACE(l.languageItem);
        clickMenuItem(editor(), "LanguageSel", l.languageItem);
        clickMenuItem(editor(), "Setting", "Lock");
        ASSERT_TRUE(fmLockSetup->isVisible());
        env_->messages.clear();
        fmLockSetup->edName->selectAll();
        QTest::keyClicks(fmLockSetup->edName, "A7");
        QTest::keyClick(fmLockSetup->edName, Qt::Key_Return);
        EXPECT_EQ(env_->messages, std::vector<QString>{QString::fromUtf8(l.text)});
        EXPECT_TRUE(fmLockSetup->isVisible()) << "the user may try again";
        fmInformation->btnOK->click();
        QTest::keyClick(fmLockSetup, Qt::Key_Escape);
        EXPECT_FALSE(fmLockSetup->isVisible());
    }
    EXPECT_EQ(sim_.requestCount(Mcs::SET_LOCK), 0);
    EXPECT_FALSE(sim_.isLocked());
}

// Setting the lock online locks the processor with the new code and drops the connection.
// (The processor does not answer the lock frame, so the disconnect queued behind it may
// not get out before the link closes.)
TEST_F(PanelDialogsTest, SettingTheLockLocksTheProcessorAndDropsTheConnection) {
    QTemporaryDir settingsDir; // the user's own settings stay out of the test
    ASSERT_TRUE(settingsDir.isValid());
    for (auto scope : {QSettings::UserScope, QSettings::SystemScope})
        QSettings::setPath(QSettings::NativeFormat, scope, settingsDir.path());
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    editor().LockClick();
    EXPECT_EQ(fmLockSetup->edName->text(), "3719");
    fmLockSetup->edName->setText("ab12");
    fmLockSetup->RzBmpButton1Click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !editor().session().HasOpenLink(); }, 5000));
    EXPECT_FALSE(fmLockSetup->isVisible());
    EXPECT_TRUE(sim_.isLocked());
    EXPECT_EQ(sim_.password(), "AB12");
}

TEST_F(PanelDialogsTest, RenamingAChannelReachesTheProcessor) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    fmChannelName->SetChannel(4);
    Environment::get().runModal(*fmChannelName);
    fmChannelName->edName->setText("Sub");
    fmChannelName->btnOKClick();
    const std::array<std::uint8_t, 8> expected{'S', 'u', 'b', 0, 0, 0, 0, 0};
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const PresetImage image = sim_.currentImage();
            return std::equal(expected.begin(), expected.end(),
                              image.begin() + Preset::ChannelOffset(4));
        },
        5000));
    const std::uint8_t* model = editor().model().GetChannelName(4);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), model));
}

// A channel name box counted letters while the processor keeps 8 bytes: "A左主扩声音" stood in
// the box and "A左主扩" was stored. In each language, typed or pasted into the name dialog (from
// the diagram's name label) or the name list (from the Setting menu), the box keeps what fits
// at a whole character and only characters GBK holds, and the processor stores what the box
// shows.
TEST_F(PanelDialogsTest, ChannelNameBoxesShowWhatTheProcessorStores) {
    const struct {
        const char* languageItem;
        bool fromList; // the name list, else the name dialog
        int channel;
        bool paste;
        const char* text;
        const char* shown;
    } cases[] = {
        {"English", false, 4, false, "A左主扩声音", "A左主扩"},
        {"ChineseSimplified", false, 5, true, "低音音箱左", "低音音箱"},
        {"English", true, 1, true, "左主扩声音", "左主扩声"},
        {"ChineseSimplified", true, 7, false, "Sub左右低", "Sub左右"},
        {"English", false, 2, true, "Subwoofer", "Subwoofe"},
        // Characters GBK cannot hold are not taken: the processor stored "A??é中".
        {"English", false, 2, false, "A😀𠀀é中", "Aé中"},
        {"ChineseSimplified", true, 3, true, "Live🎵Mix Ä", "LiveMix "},
    };
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.languageItem) + " " + c.text);
        clickMenuItem(editor(), "LanguageSel", c.languageItem);
        EditBox* box = nullptr;
        if (c.fromList) {
            clickMenuItem(editor(), "Setting", "ChNameList");
            ASSERT_TRUE(fmChNameList->isVisible());
            box = fmChNameList->nameEdit(c.channel);
        } else {
            QTest::mouseClick(editor().label(ChannelLayout::controlName(
                                  "lbMatrixChNameIn", "lbMatrixChNameOut", c.channel)),
                              Qt::LeftButton);
            ASSERT_TRUE(fmChannelName->isVisible());
            box = fmChannelName->edName;
        }
        box->setFocus();
        box->selectAll();
        const QString text = QString::fromUtf8(c.text);
        if (c.paste)
            pasteText(box, text);
        else
            typeText(box, text);
        const QString shown = box->text();
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
        QTest::keyClick(box, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const PresetImage image = sim_.currentImage();
                return TextCodec::nameFromBytes(std::span<const std::uint8_t>(
                           image.data() + Preset::ChannelOffset(c.channel), 8)) == shown;
            },
            5000))
            << "the processor stores what the box showed";
        EXPECT_FALSE(fmChNameList->isVisible());
        EXPECT_FALSE(fmChannelName->isVisible());
    }
}

// Copying online asks the processor to copy, then reads everything back.
TEST_F(PanelDialogsTest, CopyingAChannelOnlineCopiesOnTheProcessorAndRereads) {
    PresetImage image = FactoryPresetBlock();
    image[Preset::GainOffset(3)] = 123; // Out2's gain word, unlike Out5's
    image[Preset::GainOffset(3) + 1] = 0;
    sim_.setCurrentImage(image);
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    ASSERT_NE(editor().model().GetGain(6), 123);
    const int readsBefore = sim_.requestCount(Mcs::MCS_READ_PARAMETERS);
    QSignalSpy reread(&editor().session().exchange(), &DeviceExchange::readFinished);

    editor().CopyClick();
    fmCopy->cbOutSource->setCurrentIndex(1);      // Out2
    fmCopy->cbOutDestination->setCurrentIndex(4); // Out5
    fmCopy->bnInChCopyClick(1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return sim_.requestCount(Mcs::MCS_READ_PARAMETERS) >= readsBefore + 13 &&
                   reread.count() > 0;
        },
        20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor().model().GetGain(6) == 123; }, 5000))
        << "read back";
    EXPECT_EQ(sim_.requestCount(Mcs::MCS_COPY_CHANNEL), 1);
    EXPECT_TRUE(fmCopy->isVisible());
}

TEST_F(PanelDialogsTest, ChoosingATestSignalSendsTheWorkMode) {
    PresetImage image = FactoryPresetBlock();
    image[Preset::TestMode] = 3;
    image[Preset::SineIndex] = 17;
    sim_.setCurrentImage(image);
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    EXPECT_TRUE(fmTest->rbSineWave->isChecked()) << "the dialog follows the processor's mode";
    EXPECT_EQ(fmTest->cbSineFreq->currentText(), "1KHz");

    editor().TestToneClick();
    fmTest->rbWhiteNoise->setChecked(true);
    fmTest->rbAnalogInClick(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim_.currentImage()[Preset::TestMode] == 2; }, 5000));
    EXPECT_EQ(sim_.currentImage()[Preset::SineIndex], 17);
    EXPECT_EQ(sim_.requestCount(Mcs::WORK_MODE), 1);
    EXPECT_EQ(editor().model().GetTestMode(), 2);
}

// The lock-status reply answered twice (the link re-sent the request after a time-out): the
// second answer, arriving while the prompt was open, re-armed the prompt over itself. It
// changes nothing now; the right password then lets the read go on.
TEST_F(PanelDialogsTest, SecondLockStatusReplyDoesNotReopenThePrompt) {
    sim_.setLock(true, "K9Q2");
    SimFaults faults;
    faults.duplicateReplyCodes = {Mcs::REPLY_LOCK_STATUS};
    faults.duplicateDelayMs = 1500; // the prompt opens 1 s after the first answer
    sim_.setFaults(faults);
    startEditor();
    ASSERT_TRUE(QTest::qWaitFor([this] { return fmLockPassWord->isVisible(); }, 20000));
    const auto prompts = [this] {
        return std::count(env_->modals.begin(), env_->modals.end(), "fmLockPassWord");
    };
    ASSERT_EQ(prompts(), 1);
    EXPECT_FALSE(QTest::qWaitFor([&] { return prompts() > 1; }, 3000))
        << "the second answer re-armed the prompt";

    QTest::keyClick(fmLockPassWord->edName, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(fmLockPassWord->edName, "K9Q2");
    QTest::mouseClick(fmLockPassWord->btnOK, Qt::LeftButton);
    ASSERT_TRUE(waitConnectedAndRead());
    EXPECT_FALSE(fmLockPassWord->isVisible());
    EXPECT_EQ(prompts(), 1);
    EXPECT_EQ(sim_.requestCount(Mcs::MCS_READ_PARAMETERS), 13);
}

// The test-signal indicator of the main window (it was never built): choosing a generator
// in the dialog opened from Setting shows the lamp and the generator's name in the block
// diagram; the analog input hides both again.
TEST_F(PanelDialogsTest, ChosenTestSignalShowsInTheMainWindow) {
    env_->ports.clear();
    startEditor();
    ASSERT_TRUE(waitScanFoundNothing(5000));
    ASSERT_TRUE(QTest::qWaitFor([] { return fmNetwork->btnExit->isEnabled(); }, 5000));
    QTest::mouseClick(fmNetwork->btnExit, Qt::LeftButton); // work offline
    ASSERT_FALSE(fmNetwork->isVisible());
    auto* text = editor().findChild<QLabel*>("lbInSource");
    auto* lamp = editor().findChild<QWidget*>("ledInSource");
    ASSERT_TRUE(text && lamp);
    EXPECT_EQ(text->parentWidget()->objectName(), "plInSignal");
    EXPECT_EQ(lamp->parentWidget()->objectName(), "plInSignal");
    EXPECT_FALSE(text->isVisible());
    EXPECT_FALSE(lamp->isVisible());

    clickMenuItem(editor(), "Setting", "TestTone");
    ASSERT_TRUE(fmTest->isVisible());
    QTest::mouseClick(fmTest->rbWhiteNoise, Qt::LeftButton);
    EXPECT_TRUE(text->isVisible());
    EXPECT_TRUE(lamp->isVisible());
    EXPECT_EQ(text->text(), "While Noise");

    QTest::keyClick(fmTest->cbSineFreq, Qt::Key_End); // the last frequency, 20KHz
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->text(), "Sine 20KHz");
    EXPECT_EQ(editor().model().GetTestMode(), 3);

    QTest::mouseClick(fmTest->rbAnalogIn, Qt::LeftButton);
    EXPECT_FALSE(text->isVisible());
    EXPECT_FALSE(lamp->isVisible());
}
