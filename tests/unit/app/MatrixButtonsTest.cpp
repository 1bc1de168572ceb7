// The block diagram's source buttons: each is a toggle of its own that stores its bit of
// the output's matrix word in the model and sends the word; a refresh shows the model's words.
#include "app/BlockDiagram.h"
#include "app/TfmMain.h"
#include "device/LUnitControl.h"
#include "device/McsCodes.h"
#include "platform/BitmapButton.h"
#include "platform/Environment.h"
#include "tests/RecordingEnvironment.h"
#include "tests/RecordingMain.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Fixture for the block diagram's source buttons, using the main window set up by
// MainWindowFixture; the helpers find a button by its source bit and output channel and read back
// the matrix frames sent.
class MatrixButtonsTest : public MainWindowFixture {
protected:
    // Payloads of the CM_MCS_MATRIX frames handed over.
    std::vector<BSTM> matrixFrames() const {
        std::vector<BSTM> out;
        // Only frames sent with the MATRIX code count, so other traffic in m().sent does not
        // disturb the comparisons.
        for (const RecordingMain::Sent& s : main_->sentWith(Mcs::MATRIX))
            out.push_back(s.payload);
        return out;
    }
    BitmapButton* source(int bit, int ch) {
        return m().button(BlockDiagram::sourceButton(bit, ch));
    }
    void click(int bit, int ch) {
        BitmapButton* b = source(bit, ch);
        // A failed ASSERT here leaves only this helper; the calling test goes on and then fails on
        // the null button it uses next.
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

constexpr int InA = BlockDiagram::SourceBitInA;
constexpr int InB = BlockDiagram::SourceBitInB;

} // namespace

TEST_F(MatrixButtonsTest, ClicksToggleTheirBitStoreAndSendEachTime) {
    const struct {
        const char* name;
        int bit;
        bool aDown;
        bool bDown;
        int mask;
    } steps[] = {
        {"InA down", InA, true, false, 1}, {"InB down", InB, true, true, 3},
        {"InA up", InA, false, true, 2},   {"InB up", InB, false, false, 0},
        {"InB down", InB, false, true, 2}, {"InB up again", InB, false, false, 0},
    };
    // Outputs run from channel 2 (Out1) to 7, so channel 4 is Out3.
    constexpr int Out3 = 4;
    // The word is cleared with BulkUpdate raised, and RefreshAll then shows it, so every step
    // starts from both buttons up and a mask of 0.
    m().BulkUpdate = 1;
    m().Model->SetMatrix(Out3, 0);
    m().BulkUpdate = 0;
    m().RefreshAll(*m().Model);
    std::vector<std::uint16_t> others;
    for (int ch = 2; ch < 8; ++ch)
        others.push_back(m().Model->GetMatrix(ch));
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        m().sent.clear();
        click(s.bit, Out3);
        EXPECT_EQ(source(InA, Out3)->isDown(), s.aDown);
        EXPECT_EQ(source(InB, Out3)->isDown(), s.bDown);
        EXPECT_EQ(m().Model->GetMatrix(Out3), s.mask);
        // Each click sends exactly one frame: the channel, then the low byte of the new word.
        EXPECT_EQ(matrixFrames(), (std::vector<BSTM>{{Out3, std::uint8_t(s.mask)}}));
    }
    for (int ch = 2; ch < 8; ++ch)
        if (ch != Out3) {
            EXPECT_EQ(m().Model->GetMatrix(ch), others[std::size_t(ch - 2)])
                << "other outputs keep their word";
        }
}

TEST_F(MatrixButtonsTest, EachOutputsButtonsReachTheirOwnOutput) {
    for (int ch = 2; ch < 8; ++ch) {
        SCOPED_TRACE(ch);
        const std::uint16_t before = m().Model->GetMatrix(ch);
        // Clicking InA when bit 0 is set makes sure at least one output sees a bit cleared rather
        // than set.
        const int bit = (before & 1) ? InA : InB; // a set bit: the click clears it
        m().sent.clear();
        click(bit, ch);
        const std::uint16_t expected =
            BlockDiagram::withSource(before, bit, !(before & (1 << bit)));
        EXPECT_EQ(m().Model->GetMatrix(ch), expected);
        EXPECT_EQ(matrixFrames(), (std::vector<BSTM>{{std::uint8_t(ch), std::uint8_t(expected)}}));
    }
}

TEST_F(MatrixButtonsTest, RefreshShowsTheModelsWords) {
    const int words[6] = {0, 1, 2, 3, 1, 0};
    m().BulkUpdate = 1;
    for (int n = 0; n < 6; ++n)
        m().Model->SetMatrix(2 + n, std::uint16_t(words[n]));
    m().BulkUpdate = 0;
    m().RefreshAll(*m().Model);
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(source(InA, 2 + n)->isDown(), (words[n] & 1) != 0);
        EXPECT_EQ(source(InB, 2 + n)->isDown(), (words[n] & 2) != 0);
    }
    // Neither the bulk writes nor the refresh send a frame.
    EXPECT_TRUE(matrixFrames().empty());
    // A click goes on from the shown state.
    click(InB, 5);
    // Channel 5 showed word 3, so clicking InB clears bit 1 and leaves 1.
    EXPECT_EQ(m().Model->GetMatrix(5), 1);
}

TEST_F(MatrixButtonsTest, HandlerIgnoresASenderThatIsNoButton) {
    QObject notAButton;
    // A sender that is not a button must leave the model alone and send nothing.
    m().rzbMatrixSelInAOut1Click(&notAButton, 2);
    EXPECT_TRUE(matrixFrames().empty());
}
