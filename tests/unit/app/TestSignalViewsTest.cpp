// The main window's views of the model's test signal: the indicator in the block diagram (its
// lamp and the generator's name) and the test dialog, both following the model.
#include "tests/RecordingMain.h"

#include "device/LUnitControl.h"
#include "dialogs/TfmTest.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {
// No members of its own; the window, its model and the recorded frames come from
// MainWindowFixture.
class TestSignalViewsTest : public MainWindowFixture {};
} // namespace

TEST_F(TestSignalViewsTest, IndicatorNamesTheModelsGenerator) {
    auto* text = m().findChild<QLabel*>("lbInSource");
    auto* lamp = m().findChild<QWidget*>("ledInSource");
    ASSERT_TRUE(text && lamp);
    // Both the label and the lamp stay hidden until ShowTestSignal is called on a mode that shows
    // them.
    EXPECT_TRUE(text->isHidden() && lamp->isHidden()) << "hidden at start";
    const struct {
        int mode;
        int sineIndex;
        bool shown;
        const char* name;
    } cases[] = {
        {1, 0, true, "Pink Noise"},   {3, 17, true, "Sine 1KHz"}, {3, 20, true, "Sine 2KHz"},
        {2, 20, true, "While Noise"}, {0, 20, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << "/" << c.sineIndex);
        m().model().SetTestMode(std::uint16_t(c.mode));
        m().model().SetSineIndex(std::uint16_t(c.sineIndex));
        // The views change only when ShowTestSignal is called; setting the model alone does not
        // update them.
        m().ShowTestSignal();
        EXPECT_EQ(!text->isHidden(), c.shown);
        EXPECT_EQ(!lamp->isHidden(), c.shown);
        if (c.name) {
            EXPECT_EQ(text->text(), c.name);
        }
    }
    // Showing the test signal never sends a frame.
    EXPECT_TRUE(m().sent.empty());
}

TEST_F(TestSignalViewsTest, RefreshShowsTheModelsModeInTheTestDialog) {
    TfmTest d{m().model(), m(), m().session().commands()};
    // RefreshAll reaches the dialog through the global fmTest, so it is set for this test and
    // cleared before d goes out of scope.
    fmTest = &d;
    const struct {
        int mode;
        int sineIndex;
        QRadioButton* TfmTest::*checked;
        int listIndex;
    } cases[] = {
        {3, 17, &TfmTest::rbSineWave, 17},
        {1, 5, &TfmTest::rbPinkNoise, 17},
        {0, 0, &TfmTest::rbAnalogIn, 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << "/" << c.sineIndex);
        m().model().SetTestMode(std::uint16_t(c.mode));
        m().model().SetSineIndex(std::uint16_t(c.sineIndex));
        m().RefreshAll(m().model());
        EXPECT_TRUE((d.*c.checked)->isChecked());
        EXPECT_EQ(d.cbSineFreq->currentIndex(), c.listIndex);
    }
    fmTest = nullptr;
    EXPECT_TRUE(m().sent.empty());
}
