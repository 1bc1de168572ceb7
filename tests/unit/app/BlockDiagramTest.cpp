// The block diagram's data: control names by channel, the matrix word of the source
// buttons, the shown channel names and the layout.
#include "app/BlockDiagram.h"
#include "device/ChannelLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace BD = BlockDiagram;

// Channel index maps to controls as follows: 0 and 1 are inputs A and B, and 2 to 7 are outputs 1
// to 6, so output n is channel n+1 (channel 7 gives the Out6 names). Indexes -1 and 8 lie outside
// that range, and every name must come back empty for them.
TEST(BlockDiagramNames, PerChannelControlsAreNamedByLetterOrDigit) {
    const struct {
        int ch;
        const char* nameLabel;
        const char* picture;
        const char* frame;
        const char* lit;
    } cases[] = {
        {0, "lbMatrixChNameInA", "imGainInA", "rzgGainInA", "imGainInLight"},
        {1, "lbMatrixChNameInB", "imGainInB", "rzgGainInB", "imGainInLight"},
        {2, "lbMatrixChNameOut1", "imGainOut1", "rzgGainOut1", "imGainOutLight"},
        {7, "lbMatrixChNameOut6", "imGainOut6", "rzgGainOut6", "imGainOutLight"},
        {-1, "", "", "", nullptr},
        {8, "", "", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ch);
        EXPECT_EQ(BD::nameLabel(c.ch), c.nameLabel);
        EXPECT_EQ(BD::stripPicture(c.ch), c.picture);
        EXPECT_EQ(BD::stripFrame(c.ch), c.frame);
        // The lit picture is shared by all inputs and by all outputs. It is checked only where the
        // table gives one, so it is skipped for the out-of-range channels, whose entry is nullptr.
        if (c.lit) {
            EXPECT_EQ(BD::litPicture(c.ch), c.lit);
        }
    }
}

// Source buttons exist only for output channels 2 to 7 and only for the InA and InB bits. Channel
// 1 is an input, channel 8 is past the last output, and 2 is neither source bit, so each of these
// gives an empty name.
TEST(BlockDiagramNames, SourceButtonsExistOnlyForOutputsAndTwoBits) {
    EXPECT_EQ(BD::sourceButton(BD::SourceBitInA, 2), "rzbMatrixSelInAOut1");
    EXPECT_EQ(BD::sourceButton(BD::SourceBitInB, 7), "rzbMatrixSelInBOut6");
    EXPECT_EQ(BD::sourceButton(BD::SourceBitInA, 1), "");
    EXPECT_EQ(BD::sourceButton(BD::SourceBitInB, 8), "");
    EXPECT_EQ(BD::sourceButton(2, 3), "");
}

TEST(BlockDiagramNames, DefaultNamesBeforeAnyRead) {
    EXPECT_EQ(BD::defaultName(0), "In A");
    EXPECT_EQ(BD::defaultName(1), "In B");
    EXPECT_EQ(BD::defaultName(2), "Out 1");
    EXPECT_EQ(BD::defaultName(7), "Out 6");
}

// The cases show InA is bit 0 (0 becomes 1) and InB is bit 1 (1 becomes 3). Pressing a set bit or
// releasing a clear one leaves the word as it is. Other bits such as 0xF0 are kept. A bit outside
// 0 to 15, such as 16 or -1, must leave the 16-bit word unchanged.
TEST(BlockDiagramMatrix, SourceButtonsSetAndClearTheirOwnBitOnly) {
    const struct {
        const char* name;
        std::uint16_t mask;
        int bit;
        bool down;
        std::uint16_t expected;
    } cases[] = {
        {"InA down", 0, BD::SourceBitInA, true, 1},
        {"then InB down", 1, BD::SourceBitInB, true, 3},
        {"then InA up", 3, BD::SourceBitInA, false, 2},
        {"then InB up", 2, BD::SourceBitInB, false, 0},
        {"down twice stays", 1, BD::SourceBitInA, true, 1},
        {"up of an up bit", 2, BD::SourceBitInA, false, 2},
        {"other bits kept", 0xF0, BD::SourceBitInB, true, 0xF2},
        {"bit out of range changes nothing", 5, 16, true, 5},
        {"negative bit changes nothing", 5, -1, false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BD::withSource(c.mask, c.bit, c.down), c.expected);
    }
}

// nameText reads at most eight bytes and stops at the first NUL. It decodes what comes before the
// NUL as GBK. The nine-byte case loses its ninth byte, and an all-NUL field shows as an empty
// string.
TEST(BlockDiagramNames, NamesShowUpToTheFirstNulDecodedFromGbk) {
    using Bytes = std::vector<std::uint8_t>;
    const struct {
        const char* name;
        Bytes bytes;
        QString shown;
    } cases[] = {
        {"short, NUL-padded", {'K', 'i', 'c', 'k', 0, 0, 0, 0}, "Kick"},
        {"all eight, no terminator", {'S', 'u', 'b', 'w', 'o', 'o', 'f', 'L'}, "SubwoofL"},
        {"bytes after the NUL ignored", {'A', 0, 'B', 'C', 0, 0, 0, 0}, "A"},
        {"empty", {0, 0, 0, 0, 0, 0, 0, 0}, ""},
        {"GBK Chinese", {0xD6, 0xD0, 0xCE, 0xC4, 0, 0, 0, 0}, QString::fromUtf8("中文")},
        {"longer input cut to eight", {'1', '2', '3', '4', '5', '6', '7', '8', '9'}, "12345678"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BD::nameText(c.bytes), c.shown);
    }
}

namespace {
// The parent's size is placed at the origin, so the child is tested in the parent's own
// coordinates. Rows are therefore given relative to GroupRect, and labels and shapes relative to
// their row.
bool inside(const QRect& child, const QRect& parent) {
    return QRect(QPoint(0, 0), parent.size()).contains(child);
}
} // namespace

// Every block and label lies inside its row, blocks do not overlap, and each caption lies on
// its own shape, so a click on a caption is a click on that block.
TEST(BlockDiagramLayout, BlocksLieInsideTheirRowsWithoutOverlap) {
    for (int i = 0; i < ChannelLayout::Inputs; ++i) {
        SCOPED_TRACE(i);
        const QRect row = BD::inputRow(i);
        EXPECT_TRUE(inside(row, BD::GroupRect));
        EXPECT_TRUE(inside(BD::inputNameLabel(i), row));
        // Each input's name label must stay clear of the first block, so a click on the name never
        // lands on that block.
        EXPECT_FALSE(BD::inputNameLabel(i).intersects(BD::inputShape(0)));
    }
    for (int k = 0; k < int(BD::InputBlocks.size()); ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(inside(BD::inputShape(k), BD::inputRow(0)));
        EXPECT_TRUE(BD::inputShape(k).contains(BD::inputLabel(k)));
        if (k > 0) {
            EXPECT_FALSE(BD::inputShape(k).intersects(BD::inputShape(k - 1)));
        }
    }
    for (int n = 0; n < ChannelLayout::Outputs; ++n) {
        SCOPED_TRACE(n);
        const QRect row = BD::outputRow(n);
        // A row's right edge is relative to the group, so adding GroupRect.left() gives its x in
        // the window. That x must stay at or under 1094.
        EXPECT_LE(BD::GroupRect.left() + row.right(), 1094)
            << "inside the main window's client area";
        EXPECT_TRUE(inside(BD::OutputNameLabelRect, row));
        EXPECT_TRUE(inside(BD::sourcePanel(n), BD::GroupRect));
        EXPECT_TRUE(BD::MatrixBoxRect.contains(BD::sourcePanel(n)));
        // A source panel sits beside its output row rather than on it. It lies within the matrix
        // box and must not overlap the panel of the previous output.
        EXPECT_FALSE(BD::sourcePanel(n).intersects(row));
        if (n > 0) {
            EXPECT_FALSE(BD::sourcePanel(n).intersects(BD::sourcePanel(n - 1)));
        }
    }
    for (int k = 0; k < int(BD::OutputBlocks.size()); ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(inside(BD::outputShape(k), BD::outputRow(1)));
        EXPECT_TRUE(BD::outputShape(k).contains(BD::outputLabel(k)));
        if (k > 0) {
            EXPECT_FALSE(BD::outputShape(k).intersects(BD::outputShape(k - 1)));
        }
    }
    EXPECT_FALSE(
        BD::OutputNameLabelRect.intersects(BD::outputShape(int(BD::OutputBlocks.size()) - 1)));
    // Both source buttons are measured in panel 0's own coordinates, and buttons 0 (InA) and 1
    // (InB) must not overlap.
    for (int bit : {BD::SourceBitInA, BD::SourceBitInB})
        EXPECT_TRUE(inside(BD::sourceButtonRect(bit), BD::sourcePanel(0)));
    EXPECT_FALSE(BD::sourceButtonRect(0).intersects(BD::sourceButtonRect(1)));
    EXPECT_LE(BD::GroupRect.bottom(), 372) << "above the gain strips";
}
