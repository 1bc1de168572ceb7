/*
 * Tests a list of plots keyed by id. AddPlot copies the y values, and the x values too, or uses 0,
 * 1, 2 … when x is null. A new id goes to the front of the list and AddPlot returns false for it.
 * An id already in the list is replaced in place: its points change, its colour and style are
 * kept, and AddPlot returns true. FindPlot, RemovePlot, copying, AppendList and Clear all work by
 * id.
 */
#include "display/TPlotList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Collects the ids in forEach order, which the first test shows is newest first.
std::vector<int> ids(const TPlotList& l) {
    std::vector<int> out;
    l.forEach([&](const TPlotListMember& m) { out.push_back(m.id); });
    return out;
}

TEST(TPlotList, NewestFirstAndReplaceKeepsColourAndStyle) {
    TPlotList list;
    const double y1[] = {1, 2, 3};
    const double y2[] = {7, 8};
    EXPECT_FALSE(list.AddPlot(nullptr, y1, 3, 12, 0x0000FF, psLine));
    EXPECT_FALSE(list.AddPlot(nullptr, y1, 3, 5, 0x00FF00, psSquares));
    EXPECT_EQ(ids(list), (std::vector<int>{5, 12}));

    // The colour and style passed here are ignored, because id 12 already exists.
    EXPECT_TRUE(list.AddPlot(nullptr, y2, 2, 12, 0xFFFFFF, psSquares));
    const TPlotListMember* m = list.FindPlot(12);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->color, 0x0000FFu);
    EXPECT_EQ(m->style, psLine);
    EXPECT_EQ(m->y, (std::vector<double>{7, 8}));
    EXPECT_EQ(m->x, (std::vector<double>{0, 1}));
    EXPECT_EQ(ids(list), (std::vector<int>{5, 12}));
}

TEST(TPlotList, StoresCopiesAndRemovesById) {
    TPlotList list;
    double y[] = {1, 2};
    const double x[] = {10, 20};
    list.AddPlot(x, y, 2, 1, 0, psLine);
    // Writing to the caller's array after the add leaves the stored copy at 1.
    y[0] = 99;
    EXPECT_EQ(list.FindPlot(1)->y[0], 1);
    EXPECT_EQ(list.FindPlot(1)->x[1], 20);
    EXPECT_FALSE(list.RemovePlot(2));
    EXPECT_TRUE(list.RemovePlot(1));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.FindPlot(1), nullptr);
}

TEST(TPlotList, NegativeCountOrNoValuesStoresAnEmptyPlot) {
    TPlotList list;
    // Null values give an empty plot, whatever the count is, and so does a negative count.
    list.AddPlot(nullptr, nullptr, 5, 1, 0, psLine);
    list.AddPlot(nullptr, nullptr, -3, 2, 0, psLine);
    EXPECT_EQ(list.FindPlot(1)->numPoints(), 0);
    EXPECT_EQ(list.FindPlot(2)->numPoints(), 0);
}

TEST(TPlotList, CopyAndAppend) {
    TPlotList a;
    const double y[] = {1};
    a.AddPlot(nullptr, y, 1, 1, 0, psLine);
    a.AddPlot(nullptr, y, 1, 2, 0, psLine);
    TPlotList b(a);
    EXPECT_EQ(ids(b), ids(a));
    TPlotList c;
    c.AddPlot(nullptr, y, 1, 3, 0, psLine);
    c.AppendList(a);
    EXPECT_EQ(ids(c).size(), 3u);
    c.Clear();
    EXPECT_TRUE(c.empty());
}

} // namespace
