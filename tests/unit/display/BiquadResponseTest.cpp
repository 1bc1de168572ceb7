// The cascade evaluation against its sections evaluated one by one: low-pass and high-pass
// cascades take their numerator from the grid outside the points where the sections' terms
// cancel; any other mix of sections (a band-pass made of both, a section of another type)
// must be told apart and take the sections' own numerators at every point.

#include "display/BiquadResponse.h"
#include "display/FilterCurve.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct SectionSpec {
    int type;
    double hz;
    double gain;
    double q;
    float coefA;
    float coefB;
};

// The sum of the sections' biquadMagnitude values, as a FilterCurve computes each.
std::vector<double> sectionsOneByOne(const std::vector<Biquad>& designs) {
    std::vector<double> sum(4096, 0.0);
    std::array<double, 4096> one{};
    for (const Biquad& f : designs) {
        biquadMagnitude(f, one.data());
        for (std::size_t i = 0; i < sum.size(); ++i)
            sum[i] += one[i];
    }
    return sum;
}

} // namespace

TEST(BiquadResponse, CascadeMagnitudeEqualsItsSectionsOneByOne) {
    using namespace FilterType;
    const struct {
        const char* name;
        std::vector<SectionSpec> sections;
    } cases[] = {
        {"low-pass, 7th order at 19.7 Hz",
         {{ProtoLowPass1, 19.7, 0, 0.05, 0.5937f, 0},
          {ProtoLowPass2AB, 19.7, 0, 0.05, 1.0944f, 0.3395f},
          {ProtoLowPass2AB, 19.7, 0, 0.05, 0.8304f, 0.3011f},
          {ProtoLowPass2AB, 19.7, 0, 0.05, 0.4332f, 0.2381f}}},
        {"high-pass, 9th order at 20 kHz",
         {{ProtoHighPass1, 20000.0, 0, 0.05, 1.0f, 0},
          {ProtoHighPass2, 20000.0, 0, 0.05, 0.3902f, 0},
          {ProtoHighPass2, 20000.0, 0, 0.05, 1.1111f, 0},
          {ProtoHighPass2, 20000.0, 0, 0.05, 1.6629f, 0},
          {ProtoHighPass2, 20000.0, 0, 0.05, 1.9616f, 0}}},
        {"high-pass, 8th order at 555 Hz, where the grid takes over",
         {{ProtoHighPass2, 555.0, 0, 0.05, 0.3902f, 0},
          {ProtoHighPass2, 555.0, 0, 0.05, 1.1111f, 0},
          {ProtoHighPass2, 555.0, 0, 0.05, 1.6629f, 0},
          {ProtoHighPass2, 555.0, 0, 0.05, 1.9616f, 0}}},
        {"band-pass of a high-pass and a low-pass",
         {{ProtoHighPass2, 80.0, 0, 0.05, 1.4142f, 0},
          {ProtoLowPass2, 8000.0, 0, 0.05, 1.4142f, 0},
          {ProtoHighPass1, 80.0, 0, 0.05, 1.0f, 0}}},
        {"low-pass with a peak",
         {{ProtoLowPass2, 2000.0, 0, 0.05, 0.7654f, 0}, {Peak, 300.0, -9.0, 2.0, 0, 0}}},
        {"high-pass with a first-order low-pass", // b1 = b0 and b1 = -b0 apart
         {{ProtoHighPass1, 150.0, 0, 0.05, 1.0f, 0}, {ProtoLowPass1, 150.0, 0, 0.05, 1.0f, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Biquad> designs;
        for (const SectionSpec& s : c.sections) {
            FilterCurve section;
            section.SetFilterCoef(s.gain, s.hz, s.q, s.type, s.coefA, s.coefB);
            Biquad f;
            ASSERT_TRUE(section.Design(f));
            designs.push_back(f);
        }
        std::vector<double> cascade(4096);
        ASSERT_TRUE(
            cascadeMagnitude(designs.data(), static_cast<int>(designs.size()), cascade.data()));
        const std::vector<double> sum = sectionsOneByOne(designs);
        int off = 0;
        for (int i = 0; i < 4096; ++i) {
            const auto k = static_cast<std::size_t>(i);
            if (!(std::abs(cascade[k] - sum[k]) <= 1e-9) && off++ < 3)
                ADD_FAILURE() << "point " << i << ": " << cascade[k] << " against " << sum[k];
        }
        EXPECT_EQ(off, 0);
    }
}
