// The pure rules behind the lock and test-signal dialogs: the default lock code, the verdict
// polling, the code box's input rule and the test-signal indicator.
#include "dialogs/PanelLock.h"
#include "dialogs/PasswordValidator.h"
#include "dialogs/TestSignal.h"

#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

// Each case starts from a missing or freshly written INI file. The expected results show the rule:
// only a value of exactly four printable ASCII characters is taken, with blank counted as
// printable and letters shown upper case. Anything else falls back to "3719".
TEST(PanelLockTest, DefaultCodeComesFromAValidSettingOnly) {
    const struct {
        const char* name;
        std::optional<QString> setting;
        QString expected;
    } cases[] = {
        {"no setting", std::nullopt, "3719"},
        {"four digits", "1234", "1234"},
        {"letters shown upper case", "ab9z", "AB9Z"},
        {"blank is printable", "A B1", "A B1"},
        {"too short", "123", "3719"},
        {"too long", "12345", "3719"},
        {"empty", "", "3719"},
        {"control character", "12\t4", "3719"},
        {"not ASCII", QString::fromUtf8("12é4"), "3719"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new temporary directory for each case, so a value written by one case is never read by
        // the next.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("editor.ini");
        if (c.setting) {
            // The writer lives only inside this block, so it is destroyed and its value flushed to
            // the file before the reader below opens the same path.
            QSettings writer(path, QSettings::IniFormat);
            writer.setValue(PanelLock::DefaultCodeKey, *c.setting);
        }
        // Opened const, so defaultCode can only read from it.
        const QSettings settings(path, QSettings::IniFormat);
        EXPECT_EQ(PanelLock::defaultCode(settings), c.expected);
        // The file exists only where the writer created it, so defaultCode must not write the
        // fallback code back into the settings.
        EXPECT_EQ(QFileInfo::exists(path), c.setting.has_value())
            << "reading writes no configuration";
    }
}

// By verdict state: 1 accepts and 0 refuses whatever the poll count. 255 asks again up to poll 30
// and times out at poll 31. Any other state stops, even past the limit. "accepted late" at poll 31
// shows the verdict is checked before the poll limit.
TEST(PanelLockTest, PollStepFollowsTheVerdictAndGivesUpOnThe31stPoll) {
    using PanelLock::PollStep;
    const struct {
        const char* name;
        std::uint8_t state;
        std::int8_t polls;
        PollStep expected;
    } cases[] = {
        {"accepted at once", 1, 1, PollStep::Accept},
        {"accepted late", 1, 31, PollStep::Accept},
        {"wrong", 0, 5, PollStep::Refuse},
        {"waiting, first poll", 255, 1, PollStep::Again},
        {"waiting, 30th poll", 255, 30, PollStep::Again},
        {"waiting, 31st poll", 255, 31, PollStep::TimeOut},
        {"unknown verdict", 7, 3, PollStep::Stop},
        {"unknown verdict after the limit", 2, 40, PollStep::Stop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PanelLock::pollStep(c.state, c.polls), c.expected);
    }
}

TEST(PanelLockTest, CodeBoxTakesPrintableAsciiInUpperCase) {
    const struct {
        QString typed;
        QValidator::State state;
        QString shown;
    } cases[] = {
        {"ab1z", QValidator::Acceptable, "AB1Z"},
        {"A-!~", QValidator::Acceptable, "A-!~"},
        {"a b", QValidator::Acceptable, "A B"},
        {"a\tb", QValidator::Invalid, ""},
        {QString::fromUtf8("ü1"), QValidator::Invalid, ""},
        {QString::fromUtf8("密码"), QValidator::Invalid, ""},
    };
    PasswordValidator validator;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // validate takes the text by reference and may rewrite it (upper case), so each case works
        // on a copy.
        QString text = c.typed;
        int pos = 0;
        EXPECT_EQ(validator.validate(text, pos), c.state);
        // Only accepted input is compared with its shown text; the shown column of invalid cases
        // is not checked.
        if (c.state == QValidator::Acceptable) {
            EXPECT_EQ(text, c.shown);
        }
    }
}

// The mode picks the generator. Mode 0 gives a hidden "Analog Input" whatever the index. Modes 1
// and 2 give the noise texts exactly as listed. Mode 3 gives "Sine " plus the third-octave name at
// the index; index 31 or -1 adds no name. Mode 4 and above give no indicator.
TEST(TestSignalTest, IndicatorShowsTheGeneratorInUse) {
    const struct {
        int mode;
        int index;
        std::optional<TestSignal::Indicator> expected;
    } cases[] = {
        {0, 17, TestSignal::Indicator{"Analog Input", false}},
        {1, 0, TestSignal::Indicator{"Pink Noise", true}},
        {2, 0, TestSignal::Indicator{"While Noise", true}},
        {3, 0, TestSignal::Indicator{"Sine 20Hz", true}},
        {3, 17, TestSignal::Indicator{"Sine 1KHz", true}},
        {3, 18, TestSignal::Indicator{"Sine 1.25KHz", true}},
        {3, 30, TestSignal::Indicator{"Sine 20KHz", true}},
        {3, 31, TestSignal::Indicator{"Sine ", true}},
        {3, -1, TestSignal::Indicator{"Sine ", true}},
        {4, 0, std::nullopt},
        {0xFFFF, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << "/" << c.index);
        const auto got = TestSignal::indicatorFor(c.mode, c.index);
        // ASSERT ends the test when only one side holds a value, before either is dereferenced
        // below.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got) continue;
        EXPECT_EQ(got->text, c.expected->text);
        EXPECT_EQ(got->visible, c.expected->visible);
    }
}

// Each name must be non-empty and strictly shorter than NameCell, leaving room for its terminating
// NUL. Index 17 is "1KHz", the same name the sine indicator shows for index 17.
TEST(TestSignalTest, ThirdOctaveNamesFitTheirCells) {
    for (const auto& name : TestSignal::ThirdOctaveNames) {
        SCOPED_TRACE(name);
        EXPECT_GT(std::strlen(name), 0u);
        EXPECT_LT(std::strlen(name), std::size_t(TestSignal::NameCell))
            << "NUL-terminated inside the cell";
    }
    EXPECT_STREQ(TestSignal::ThirdOctaveNames[17], "1KHz");
    EXPECT_STREQ(TestSignal::ThirdOctaveNames[20], "2KHz");
}
