/*
 * Checks the layout computed for the plot control from its size, fonts and texts: where the plot
 * page, labels, titles, margin and coordinate box go. It also checks how labels and titles are
 * dropped when the control is too small. Finally, it checks that the widest-number measurement
 * keeps a separate width for each font, prefix, format and precision.
 */
#include "display/PlotLayout.h"

#include <gtest/gtest.h>

namespace {

// Builds the editor's control at 595 by 301 pixels, with every font set to 11-pixel Tahoma and the
// x-axis minimum text 966.
PlotLayoutInput editorInput(int w = 595, int h = 301) {
    PlotLayoutInput in;
    in.width = w;
    in.height = h;
    QFont tahoma("Tahoma");
    tahoma.setPixelSize(11);
    in.axisLabelFont = in.axisTitleFont = in.plotTitleFont = in.mouseCoordFont = tahoma;
    in.xMinText = "966";
    in.xTitle = "Frequency ";
    in.yTitle = QString::fromUtf8("\u00B0");
    in.plotTitle = "Frequency Response";
    return in;
}

TEST(PlotLayout, EditorsPlotStartsBelowTheTopAndEndsBeforeTheRightEdge) {
    const PlotLayout l = PlotLayoutCalc::compute(editorInput());
    ASSERT_TRUE(l.pagesSet);
    EXPECT_EQ(l.plot.top(), 10);
    EXPECT_EQ(l.plot.left() + l.plot.width(), 585);
    EXPECT_EQ(l.rightMargin, QRect(585, 0, 10, 301));
    // The labels sit under and left of the plot page, touching it.
    EXPECT_EQ(l.xLabel.top(), l.plot.top() + l.plot.height());
    EXPECT_EQ(l.yLabel.left() + l.yLabel.width(), l.plot.left());
    EXPECT_GT(l.plot.left(), 0);
    EXPECT_LT(l.plot.height(), 301 - 10);
    EXPECT_TRUE(l.coordSet);
    // The coordinate box ends 5 pixels inside the right edge; because right() is the last pixel,
    // that gives 595 - 5 - 1.
    EXPECT_EQ(l.coord.right(), 595 - 5 - 1);
}

TEST(PlotLayout, TitlesTakeRoomAboveAndBelow) {
    PlotLayoutInput in = editorInput();
    const PlotLayout plain = PlotLayoutCalc::compute(in);
    in.showPlotTitle = in.showXTitle = in.showYTitle = true;
    const PlotLayout titled = PlotLayoutCalc::compute(in);
    ASSERT_TRUE(titled.pagesSet);
    EXPECT_GT(titled.plot.top(), plain.plot.top() - 10 + 1);
    EXPECT_LT(titled.plot.bottom(), plain.plot.bottom());
    EXPECT_GT(titled.plot.left(), plain.plot.left());
    // The title band fills everything above the plot page.
    EXPECT_EQ(titled.title.height(), titled.plot.top());
}

TEST(PlotLayout, ControlTooSmallForTheLabelsTurnsThemOff) {
    PlotLayoutInput in = editorInput(595, 20);
    in.showPlotTitle = true;
    const PlotLayout low = PlotLayoutCalc::compute(in);
    EXPECT_FALSE(low.showPlotTitle);
    EXPECT_FALSE(low.showXLabel);
    ASSERT_TRUE(low.pagesSet);
    EXPECT_EQ(low.plot.top(), 10);
    EXPECT_EQ(low.plot.height(), 10);

    const PlotLayout narrow = PlotLayoutCalc::compute(editorInput(20, 301));
    EXPECT_FALSE(narrow.showYLabel);
    ASSERT_TRUE(narrow.pagesSet);
    // Even without y labels, a 20-pixel control leaves too little room, and the page's left edge
    // may go negative.
    EXPECT_EQ(narrow.plot.left(), -30);
}

TEST(PlotLayout, TinyControlEndsWithoutPages) {
    // Less than 10 pixels high: nothing fits even with everything off; the layout ends.
    const PlotLayout l = PlotLayoutCalc::compute(editorInput(595, 5));
    // Even without pages set, the label flags are still reported off.
    EXPECT_FALSE(l.pagesSet);
    EXPECT_FALSE(l.showXLabel);
}

// The widest number text is measured once per font, prefix and format for the run: each
// of them still gives its own width, whichever was asked for first.
TEST(PlotLayout, WidestNumberTextFollowsEachFontPrefixAndFormat) {
    QFont base("Tahoma");
    base.setPixelSize(11);
    QFont large = base;
    large.setPixelSize(22);
    const struct {
        const char* what;
        QFont font;
        const char* prefix;
        TStringFloatFormat format;
        int precision;
    } variants[] = {
        {"a larger font", large, "", sffGeneral, 5},
        {"a prefix", base, "x = ", sffGeneral, 5},
        {"a fixed format", base, "", sffFixed, 5},
        {"a lower precision", base, "", sffGeneral, 2},
    };
    const int plain = PlotLayoutCalc::widestNumberText(base, "", sffGeneral, 5, 4);
    EXPECT_GT(plain, 0);
    for (const auto& v : variants) {
        SCOPED_TRACE(v.what);
        const int width =
            PlotLayoutCalc::widestNumberText(v.font, v.prefix, v.format, v.precision, 4);
        // Each variant must differ from the plain width, and asking twice must give the same
        // value.
        EXPECT_NE(width, plain);
        EXPECT_EQ(PlotLayoutCalc::widestNumberText(v.font, v.prefix, v.format, v.precision, 4),
                  width);
    }
    // The plain width is asked for again at the end, to show that measuring the variants left its
    // value unchanged.
    EXPECT_EQ(PlotLayoutCalc::widestNumberText(base, "", sffGeneral, 5, 4), plain);
}

} // namespace
