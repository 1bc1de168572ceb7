// The band table components as widgets: rows follow the store, the table's own
// input reaches it, and the change event names the component.

#include "display/TMyPEQAllpass.h"
#include "display/TMyPEQ.h"
#include "display/TMyPEQHpLp.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

class TMyPEQAllpassTest : public ::testing::Test {
protected:
    // The change callback is set before SetChannelNumber, so the change that the row layout
    // reports is counted too; EditorSetupLaysOutSevenRows expects exactly that one change, with
    // the table as its sender.
    TMyPEQAllpassTest() {
        peq.resize(420, 173);
        peq.setOnChange([this](BandTableWidget* sender) {
            ++changes;
            lastSender = sender;
        });
        // Seven channels give rows 0 to 6 shown, while row 7's frequency box stays hidden. The
        // colours set below are what the bypass test compares against later.
        peq.SetChannelNumber(7);
        peq.SetUpdownVisable(false);
        peq.SetLabelColor(0x000001);
        peq.SetEditBackColor(0xFFFFFF);
        peq.SetBypassBackColor(0xC0C0C0);
    }
    TMyPEQAllpass peq;
    int changes = 0;
    BandTableWidget* lastSender = nullptr;
};

} // namespace

// Each type list holds seven entries, and new rows start at type 0, Q "0.40" and "0.0dB". Row 1's
// frequency box sits at y 42, so the rows stack from the top of the table.
TEST_F(TMyPEQAllpassTest, EditorSetupLaysOutSevenRows) {
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(lastSender, &peq);
    EXPECT_EQ(peq.typeList(0)->count(), 7);
    EXPECT_EQ(peq.typeList(6)->currentIndex(), 0);
    EXPECT_EQ(peq.GetTypeValue(6), 0);
    EXPECT_EQ(peq.frequencyEdit(1)->geometry(), QRect(40, 42, 70, BandTable::EditHeight));
    EXPECT_TRUE(peq.frequencyEdit(7)->isHidden());
    EXPECT_EQ(peq.qEdit(3)->text(), "0.40");
    EXPECT_EQ(peq.gainEdit(3)->text(), "0.0dB");
}

TEST_F(TMyPEQAllpassTest, SettersShowInTheRow) {
    // The count is reset so that only the setter's own change notification is counted.
    changes = 0;
    peq.SetEqParamValue(2, 1515.7, 35, -1.27, 3, true);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(peq.frequencyEdit(2)->text(), "1.52KHz");
    EXPECT_EQ(peq.qEdit(2)->text(), "3.00");
    // A gain of -1.27 is shown as "-1.3dB", and GetGainValue reads back -1.3, so the stored gain
    // keeps one decimal.
    EXPECT_EQ(peq.gainEdit(2)->text(), "-1.3dB");
    EXPECT_EQ(peq.typeList(2)->currentIndex(), 3);
    EXPECT_EQ(peq.bypassControl(2)->palette().color(QPalette::Button),
              toQColor(BandTable::BypassOnColor));
    EXPECT_EQ(peq.GetGainValue(2), -1.3);
}

TEST_F(TMyPEQAllpassTest, TypedFrequencyWithEnter) {
    // The table is shown before the keystrokes are sent, and the counter is reset so that the
    // setup's change is left out.
    peq.show();
    changes = 0;
    QLineEdit* e = peq.frequencyEdit(4);
    e->setText("1.5k");
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(e->text(), "1.52KHz");
    // "1.5k" is stored as grid position 18, which displays as 1.52KHz rather than the typed 1.5
    // kHz. The row that took the edit becomes the current index.
    EXPECT_EQ(peq.table().row(4).frequencyPosition, 18);
    EXPECT_EQ(peq.GetNowIndex(), 4);
    e->setText("1..2");
    QTest::keyClick(e, Qt::Key_Enter);
    EXPECT_EQ(e->text(), "1.52KHz") << "refused text shows the stored value again";
    // When the stored text is shown again, the caret is placed after the last character.
    EXPECT_EQ(e->cursorPosition(), e->text().size());
}

TEST_F(TMyPEQAllpassTest, BypassButtonClick) {
    peq.show();
    changes = 0;
    QTest::mouseClick(peq.bypassControl(1), Qt::LeftButton);
    EXPECT_TRUE(peq.GetBypassValue(1));
    EXPECT_EQ(changes, 1);
    // A second click turns bypass off, and the button goes back to the bypass background colour
    // set in the fixture, 0xC0C0C0.
    QTest::mouseClick(peq.bypassControl(1), Qt::LeftButton);
    EXPECT_FALSE(peq.GetBypassValue(1));
    EXPECT_EQ(peq.bypassControl(1)->palette().color(QPalette::Button), toQColor(0xC0C0C0));
}

TEST_F(TMyPEQAllpassTest, WheelOverTypeListOnlyReportsIt) {
    int wheels = 0;
    peq.setOnPeqTypeMouseWheel([&](QComboBox*, Qt::KeyboardModifiers, int, QPoint, bool& handled) {
        ++wheels;
        // The handler marks the wheel as handled, and the list's index stays 0, so the wheel is
        // only reported and never steps the type.
        handled = true;
    });
    QComboBox* list = peq.typeList(0);
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list, &wheel);
    EXPECT_EQ(wheels, 1);
    EXPECT_EQ(list->currentIndex(), 0);
}

TEST(TMyPEQVariants, SimpleTableSpinnersAndCheckBox) {
    TMyPEQ peq;
    int changes = 0;
    peq.setOnChange([&](BandTableWidget*) { ++changes; });
    EXPECT_EQ(peq.frequencyEdit(0)->text(), "1.00KHz");
    auto* spin = peq.findChildren<QSpinBox*>().first();
    // Spinner value 18 gives the same 1.52KHz as typing "1.5k" into the allpass table, so both
    // inputs step the same frequency grid.
    spin->setValue(18);
    EXPECT_EQ(peq.frequencyEdit(0)->text(), "1.52KHz");
    EXPECT_EQ(changes, 1);
    peq.SetBypassValue(0, true);
    EXPECT_TRUE(peq.GetBypassValue(0));
}

TEST(TMyPEQVariants, HpLpBuildsFifteenRows) {
    TMyPEQHpLp peq;
    EXPECT_EQ(peq.table().rowCount(), 15);
    EXPECT_EQ(peq.GetChannelNumber(), 15);
}
