// The plot's channels: points are appended at the end and deleted from the front; asking
// for more than a channel holds empties it instead of failing.
#include "platform/XYPlot.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Channel indices come from addChannel. deletePoints drops the oldest n points: n of zero or less
// drops none, and n past the count drops all. The steps run in order on the same plot, so each one
// expects what the step before left. After two of the curve's four points go, the front x is 2.
TEST(XYPlotTest, AddAndDeletePointsPerChannel) {
    XYPlot plot;
    const int curve = plot.addChannel({});
    const int marker = plot.addChannel({Qt::red, 5, Qt::DotLine, true, 5});
    for (int i = 0; i < 4; ++i)
        plot.addXY(curve, i, -i);
    plot.addXY(marker, 1.5, 2.5);
    const struct {
        const char* name;
        int channel;
        int n;
        std::size_t left;
        double firstX;
    } steps[] = {
        {"oldest two go", curve, 2, 2, 2.0},     {"none", curve, 0, 2, 2.0},
        {"negative is none", curve, -3, 2, 2.0}, {"more than held", curve, 9, 0, 0},
        {"empty stays empty", curve, 1, 0, 0},   {"other channel untouched", marker, 0, 1, 1.5},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        plot.deletePoints(s.channel, s.n);
        ASSERT_EQ(plot.points(s.channel).size(), s.left);
        if (s.left > 0) {
            EXPECT_EQ(plot.points(s.channel).front().x(), s.firstX);
        }
    }
    plot.addXY(7, 1, 1); // unknown channels are ignored
    // A negative channel is ignored by deletePoints too, and the plot still has two channels.
    plot.deletePoints(-1, 1);
    EXPECT_TRUE(plot.points(7).empty());
    EXPECT_EQ(plot.channelCount(), 2);
}

TEST(XYPlotTest, AxesMapValuesOntoThePlotAreaAndUnfinitePointsAreSkipped) {
    XYPlot plot;
    plot.resize(361, 305);
    plot.setXAxis(-100, 120);
    plot.setYAxis(-100, 120);
    const QPointF low = plot.toWidget({-100, -100});
    const QPointF high = plot.toWidget({20, 20});
    EXPECT_LT(low.x(), high.x());
    EXPECT_GT(low.y(), high.y()) << "Y grows upwards";
    // With both axes at -100..120, the value -40 lies midway between -100 and 20, so its widget x
    // must be the mean of theirs.
    const QPointF mid = plot.toWidget({-40, -40});
    EXPECT_NEAR(mid.x(), (low.x() + high.x()) / 2, 1e-9);
    const int c = plot.addChannel({Qt::green, 2, Qt::SolidLine, true, 5});
    plot.addXY(c, 20, 20);
    plot.addXY(c, std::numeric_limits<double>::quiet_NaN(), 0);
    plot.addXY(c, -std::numeric_limits<double>::infinity(), 5);
    plot.addXY(c, -100, -100);
    QImage image(plot.size(), QImage::Format_ARGB32);
    plot.render(&image); // draws without touching the unfinite points
    // All four points stay stored, NaN and infinity included; only drawing leaves out the unfinite
    // ones.
    EXPECT_EQ(plot.points(c).size(), 4u);
}
