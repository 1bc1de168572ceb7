#include "display/ResponseBuffer.h"
#include "display/Plot.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
bool allZero(const ResponseBuffer& r) {
    return std::all_of(r.begin(), r.end(), [](double v) { return v == 0.0; });
}
} // namespace

// A flat response reads as zeros and holds nothing; written points are kept until the
// response is flat again; copies and comparisons go by the points, not by the storage.
TEST(ResponseBufferTest, FlatResponsesHoldNoStorage) {
    ResponseBuffer r;
    EXPECT_FALSE(r.holdsStorage());
    EXPECT_TRUE(allZero(r));
    EXPECT_EQ(r.size(), std::size_t(ResponseGridSize::Points));

    r.data()[100] = 2.5;
    EXPECT_TRUE(r.holdsStorage());
    EXPECT_EQ(r[100], 2.5);
    EXPECT_EQ(r[99], 0.0);

    ResponseBuffer copy = r;
    EXPECT_EQ(copy, r);
    EXPECT_EQ(copy[100], 2.5);
    r.releaseIfFlat(); // not flat: kept
    EXPECT_TRUE(r.holdsStorage());

    r.data()[100] = 0.0;
    r.releaseIfFlat();
    EXPECT_FALSE(r.holdsStorage());
    EXPECT_NE(copy, r);
    EXPECT_EQ(copy[100], 2.5) << "the copy has its own points";

    copy.fill(-1.0);
    EXPECT_TRUE(std::all_of(copy.begin(), copy.end(), [](double v) { return v == -1.0; }));
    copy.fill(0.0);
    EXPECT_FALSE(copy.holdsStorage());
    EXPECT_EQ(copy, r);
}

// Of an EQ window's 27 sections only those with a response keep one: a band with gain, the
// sum; a band at 0 dB and the sections never set are flat in either view.
TEST(ResponseBufferTest, OnlySectionsWithAResponseKeepStorage) {
    for (const std::uint8_t view : {0, 1}) {
        SCOPED_TRACE(int(view));
        Plot plot(nullptr);
        plot.SetPhaseMode(view);
        plot.Curve[2]->SetFilter(6.0, 1000.0, 1.4, FilterType::Peak);
        plot.Curve[3]->SetFilter(0.0, 500.0, 1.4, FilterType::Peak); // a band at 0 dB
        plot.ComputeSum();
        for (int s = 0; s < Plot::SectionCount; ++s) {
            const bool expected = s == 2 || s == Plot::SumSection;
            EXPECT_EQ(plot.Curve[std::size_t(s)]->Response.holdsStorage(), expected)
                << "section " << s;
        }
        EXPECT_NE(plot.Curve[Plot::SumSection]->Response, plot.Curve[0]->Response);
        EXPECT_EQ(plot.Curve[Plot::SumSection]->Response[2625],
                  plot.Curve[2]->Response[2625] + plot.Curve[3]->Response[2625]);
    }
}
