// The crossover sides of the EQ editors: section plans per type, the totals computed on
// a Plot against an independent evaluation of the analog prototypes through the
// bilinear transform, the sharing of the work sections between the two sides, and the
// frequency edits' texts.
#include "editors/eq/Crossover.h"

#include "display/Converters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Crossover::PlanKind;
using Crossover::Section;

// The reference helpers below are written out on their own in this file, so the totals are checked
// against an evaluation that does not go through the code under test.
constexpr double Pi = std::numbers::pi;
constexpr double MinusThreeDb = -3.0103; // 10 log10(1/2)
constexpr double MinusSixDb = -6.0206;

// ---- an independent reference -------------------------------------------------------

// Grid point i stands for 48000^(i / 4096) Hz.
double gridHz(int i) {
    // The grid is log-spaced from 1 Hz at i = 0 to just under 48 kHz. Worked points: i = 1750 is
    // 100 Hz, 2625 is 1 kHz and 3500 is 10 kHz, since ln 48000 * 1750 / 4096 ≈ ln 100.
    return std::pow(48000.0, i / 4096.0);
}

// The analog frequency, normalised to the corner, that the bilinear transform at
// 96 kHz (warped at the corner) maps the digital frequency hz onto.
double warped(double hz, double cornerHz) {
    // Dividing by the corner's tangent puts the corner exactly at w = 1. So hz == cornerHz always
    // gives 1, whatever the corner.
    return std::tan(Pi * hz / 96000.0) / std::tan(Pi * cornerHz / 96000.0);
}

// Butterworth low-pass of order n: |H(jw)|^2 = 1 / (1 + w^2n).
double butterworthDb(int n, double w) {
    // At w = 1 this is -10 log10 2 = -3.0103 dB for every order, which is why every Butterworth
    // corner is checked against MinusThreeDb.
    return -10.0 * std::log10(1.0 + std::pow(w, 2.0 * n));
}

// Bessel (Thomson) low-pass of order n from its full polynomial
// theta_n(s) = sum (2n - k)! / (2^(n - k) k! (n - k)!) s^k, scaled so that it is -3 dB
// at w = 1. No section factors are involved.
double besselDb(int n, double w) {
    // c[k] holds the coefficient of s^k in the reverse Bessel polynomial. For example, n = 2 gives
    // {3, 3, 1}, which is s^2 + 3s + 3.
    std::vector<double> c(static_cast<std::size_t>(n + 1));
    // tgamma(k + 1) equals k!. It is exact in double precision for the small k used here (at most
    // 16).
    auto fact = [](int k) { return std::tgamma(k + 1.0); };
    for (int k = 0; k <= n; ++k)
        c[static_cast<std::size_t>(k)] =
            fact(2 * n - k) / (std::pow(2.0, n - k) * fact(k) * fact(n - k));
    // Returns |H(jx)|^2 with H = c0 / theta_n(s), so the gain is 1 at DC. The powers of s are
    // built up step by step in sk.
    auto mag2 = [&](double x) {
        std::complex<double> s(0.0, x), p(0.0, 0.0), sk(1.0, 0.0);
        for (double ck : c) {
            p += ck * sk;
            sk *= s;
        }
        return std::norm(c[0] / p);
    };
    // Bisection between 0.1 and 10 finds the unscaled frequency where |H|^2 = 1/2. Two hundred
    // halvings narrow the bracket far below double precision.
    double lo = 0.1, hi = 10.0; // |H|^2 falls monotonically; find where it is 1/2
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (mag2(mid) > 0.5 ? lo : hi) = mid;
    }
    // Scaling w by the found -3 dB point moves that point to w = 1, matching the Butterworth
    // convention of the other families.
    return 10.0 * std::log10(mag2(w * 0.5 * (lo + hi)));
}

enum class Family { Butterworth, Bessel, LinkwitzRiley };

// Ties a stored type byte to its filter family and order. Order n means 6n dB per octave.
struct TypeCase {
    int type;
    Family family;
    int order;
};

// Every filtering type with its family and order, written out from the type names.
const TypeCase FilteringTypes[] = {
    {1, Family::Butterworth, 1},    {2, Family::Bessel, 1},         {3, Family::Butterworth, 2},
    {4, Family::Bessel, 2},         {5, Family::LinkwitzRiley, 2},  {6, Family::Butterworth, 3},
    {7, Family::Bessel, 3},         {8, Family::Butterworth, 4},    {9, Family::Bessel, 4},
    {10, Family::LinkwitzRiley, 4}, {11, Family::Butterworth, 5},   {12, Family::Bessel, 5},
    {13, Family::Butterworth, 6},   {14, Family::Bessel, 6},        {15, Family::LinkwitzRiley, 6},
    {16, Family::Butterworth, 7},   {17, Family::Bessel, 7},        {18, Family::Butterworth, 8},
    {19, Family::Bessel, 8},        {20, Family::LinkwitzRiley, 8},
};

// The reference magnitude of one side at digital frequency hz.
double referenceDb(const TypeCase& t, bool highPass, double hz, double cornerHz) {
    // The high-pass side uses the low-pass prototype with s replaced by 1/s. On the frequency axis
    // that is the reciprocal of w.
    double w = warped(hz, cornerHz);
    if (highPass) w = 1.0 / w; // s -> 1/s
    switch (t.family) {
    case Family::Butterworth:
        return butterworthDb(t.order, w);
    case Family::Bessel:
        return besselDb(t.order, w);
    case Family::LinkwitzRiley:
        // A Linkwitz-Riley filter of order n is two identical Butterworth filters of order n/2 in
        // series. Its dB value doubles, giving -6.02 dB at the corner.
        return 2.0 * butterworthDb(t.order / 2, w);
    }
    return 0.0;
}

// Returns a raw pointer into a curve's response array. The array is indexed by grid point,
// 0..4095.
const double* response(const Plot& plot, int curve) {
    return plot.Curve[static_cast<std::size_t>(curve)]->Response.data();
}

// Corner grid points near 100 Hz, 1 kHz and 10 kHz, and points around each corner.
constexpr int CornerPoints[] = {1750, 2625, 3500};
// 300 grid points is about 0.34 decade (300 / 4096 * log10 48000). The farthest checked points are
// therefore about 2.2 times above or below the corner.
constexpr int Offsets[] = {-300, -120, 120, 300};

} // namespace

// Checks the names and the row map. Butterworth order n takes row n, Bessel takes 8 + n, and
// Linkwitz-Riley takes 16 + n/2; for example, type 10 (LK -24dB) maps to row 18.
TEST(CrossoverTest, TablesMatchTheTypeNames) {
    ASSERT_EQ(XoverTypeNames.size(), std::size_t(Crossover::TypeCount));
    EXPECT_STREQ(XoverTypeNames[0], " Bypass");
    for (const TypeCase& t : FilteringTypes) {
        SCOPED_TRACE(XoverTypeNames[static_cast<std::size_t>(t.type)]);
        const std::string name = XoverTypeNames[static_cast<std::size_t>(t.type)];
        const char* prefix = t.family == Family::Butterworth ? "BW -"
                             : t.family == Family::Bessel    ? "BL -"
                                                             : "LK -";
        // The slope is six times the order. For example, type 18 (Butterworth order 8) must be
        // named "BW -48dB".
        EXPECT_EQ(name, prefix + std::to_string(6 * t.order) + "dB");
        const int row = XoverRowMap[static_cast<std::size_t>(t.type)];
        const int expectedRow = t.family == Family::Butterworth ? t.order
                                : t.family == Family::Bessel    ? 8 + t.order
                                                                : 16 + t.order / 2;
        EXPECT_EQ(row, expectedRow);
    }
}

TEST(CrossoverTest, PlanOfEachTypeCascadesSectionsOfItsOrder) {
    for (const TypeCase& t : FilteringTypes)
        for (bool hp : {false, true}) {
            SCOPED_TRACE(std::string(XoverTypeNames[static_cast<std::size_t>(t.type)]) +
                         (hp ? " high-pass" : " low-pass"));
            // Adding up the sections' orders must reproduce the type's order on both sides.
            const Crossover::Plan plan = Crossover::planOf(t.type, hp);
            EXPECT_EQ(plan.order, t.order);
            if (plan.kind == PlanKind::Direct) {
                EXPECT_EQ(t.type, 1) << "only BW -6dB is computed into the total directly";
                continue;
            }
            ASSERT_EQ(plan.kind, PlanKind::Cascade);
            int order = 0;
            // Bypass slots add nothing and first-order sections add 1. Second-order sections add
            // 2, and the family decides which kind appears: the AB kind for Bessel, the plain kind
            // otherwise.
            for (const Section& s : plan.sections) {
                switch (s.type) {
                case FilterType::Bypass:
                    break;
                case FilterType::ProtoLowPass1:
                case FilterType::ProtoHighPass1:
                    EXPECT_EQ(s.type == FilterType::ProtoHighPass1, hp);
                    order += 1;
                    break;
                case FilterType::ProtoLowPass2:
                case FilterType::ProtoHighPass2:
                    EXPECT_NE(t.family, Family::Bessel);
                    EXPECT_EQ(s.type == FilterType::ProtoHighPass2, hp);
                    order += 2;
                    break;
                case FilterType::ProtoLowPass2AB:
                case FilterType::ProtoHighPass2AB:
                    EXPECT_EQ(t.family, Family::Bessel);
                    EXPECT_EQ(s.type == FilterType::ProtoHighPass2AB, hp);
                    order += 2;
                    break;
                default:
                    ADD_FAILURE() << "section type " << s.type;
                }
            }
            EXPECT_EQ(order, t.order);
        }
}

// Section fields are {type, coefA, coefB}. Read against the previous test, 11 and 12 are the
// low-pass sections of order 1 and 2, 14 and 15 the matching high-pass ones, and 13 and 16 the
// two-coefficient Bessel sections. Even-order types leave slot 1 flat and fill slots 2..5. The
// total takes the last section.
TEST(CrossoverTest, PlanPlacesSectionsAndPicksTheTotalsSection) {
    const Section flat{};
    const struct {
        int type;
        bool hp;
        PlanKind kind;
        std::array<Section, 5> sections;
        Section total;
    } cases[] = {
        {0, false, PlanKind::Flat, {}, flat},
        {1, true, PlanKind::Direct, {}, {14, 1.0f, 0}},
        {2, false, PlanKind::Cascade, {{{11, 1.0f, 0}}}, {11, 1.0f, 0}},
        {5, false, PlanKind::Cascade, {{{11, 1.0f, 0}, {11, 1.0f, 0}}}, {11, 1.0f, 0}},
        {10, true, PlanKind::Cascade, {{{15, 1.4142f, 0}, {15, 1.4142f, 0}}}, {15, 1.4142f, 0}},
        {15,
         false,
         PlanKind::Cascade,
         {{{11, 1.0f, 0}, {11, 1.0f, 0}, {12, 1.0f, 0}, {12, 1.0f, 0}}},
         {12, 1.0f, 0}},
        {20,
         true,
         PlanKind::Cascade,
         {{{15, 1.8478f, 0}, {15, 1.8478f, 0}, {15, 0.7654f, 0}, {15, 0.7654f, 0}}},
         {15, 0.7654f, 0}},
        {6, true, PlanKind::Cascade, {{{14, 1.0f, 0}, {15, 1.0f, 0}}}, {15, 1.0f, 0}},
        {18,
         false,
         PlanKind::Cascade,
         {{flat, {12, 0.3902f, 0}, {12, 1.1111f, 0}, {12, 1.6629f, 0}, {12, 1.9616f, 0}}},
         {12, 1.9616f, 0}},
        {7,
         false,
         PlanKind::Cascade,
         {{{11, 0.756f, 0}, {13, 0.9996f, 0.4772f}}},
         {13, 0.9996f, 0.4772f}},
        {19,
         true,
         PlanKind::Cascade,
         {{flat,
           {16, 1.1112f, 0.3162f},
           {16, 0.9754f, 0.2979f},
           {16, 0.7202f, 0.2621f},
           {16, 0.3728f, 0.2087f}}},
         {16, 0.3728f, 0.2087f}},
        // A stored type byte beyond the lists is drawn as bypass.
        {21, true, PlanKind::Flat, {}, flat},
        {255, false, PlanKind::Flat, {}, flat},
        {-1, false, PlanKind::Flat, {}, flat},
    };
    // Sections are compared only for cascades; Flat and Direct plans are checked through their
    // total alone.
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + (c.hp ? " high-pass" : " low-pass"));
        const Crossover::Plan plan = Crossover::planOf(c.type, c.hp);
        EXPECT_EQ(plan.kind, c.kind);
        if (c.kind == PlanKind::Cascade) {
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(plan.sections[static_cast<std::size_t>(i)],
                          c.sections[static_cast<std::size_t>(i)])
                    << "section " << i + 1;
        }
        EXPECT_EQ(plan.total, c.total);
    }
}

// Every Butterworth and Bessel total is -3.01 dB at its corner, every Linkwitz-Riley
// total -6.02 dB, and around the corner each follows the reference evaluation.
TEST(CrossoverTest, TotalsFollowTheReferenceAtAndAroundTheCorner) {
    Plot plot(nullptr);
    for (const TypeCase& t : FilteringTypes)
        for (bool hp : {true, false})
            for (int ic : CornerPoints) {
                const double corner = gridHz(ic);
                SCOPED_TRACE(std::string(XoverTypeNames[static_cast<std::size_t>(t.type)]) +
                             (hp ? " high-pass at " : " low-pass at ") + std::to_string(corner));
                // The side picks its total curve: 10 for high-pass, 11 for low-pass. Every later
                // index into the plot depends on this.
                const int total = Crossover::computeSide(plot, hp, t.type, corner);
                ASSERT_EQ(total, hp ? 10 : 11);
                const double* r = response(plot, total);
                const double atCorner =
                    t.family == Family::LinkwitzRiley ? MinusSixDb : MinusThreeDb;
                // A 0.003 dB tolerance at the corner, so the corner value is held much tighter
                // than the 0.05 dB allowed around it.
                EXPECT_NEAR(r[ic], atCorner, 0.003);
                for (int d : Offsets) {
                    const int i = ic + d;
                    if (i >= 4096) continue;
                    EXPECT_NEAR(r[i], referenceDb(t, hp, gridHz(i), corner), 0.05)
                        << "at " << gridHz(i) << " Hz";
                }
                // The total curve keeps the corner frequency, zero gain, Q 0.05 and the type of
                // the plan's total section.
                const FilterCurve& c = *plot.Curve[static_cast<std::size_t>(total)];
                EXPECT_EQ(c.Freq, corner);
                EXPECT_EQ(c.Gain, 0.0);
                EXPECT_EQ(c.Q, 0.05);
                EXPECT_EQ(c.Type, Crossover::planOf(t.type, hp).total.type);
            }
}

// In the phase view a Butterworth or Linkwitz-Riley total of order n stands at
// n x 45 degrees (4.5 units each) at the corner: lagging on the low-pass side, leading
// on the high-pass side, unwrapped beyond 180 degrees.
TEST(CrossoverTest, PhaseTotalsSumTheSectionsPhases) {
    // Phase mode 1 reports phase in units of 10 degrees. Each order adds 45 degrees (4.5 units) at
    // the corner; for example, type 20 (order 8) high-pass must read +36 units, which is 360
    // degrees unwrapped.
    Plot plot(nullptr);
    plot.SetPhaseMode(1);
    const int ic = 2625;
    for (const TypeCase& t : FilteringTypes) {
        if (t.family == Family::Bessel) continue;
        for (bool hp : {true, false}) {
            SCOPED_TRACE(std::string(XoverTypeNames[static_cast<std::size_t>(t.type)]) +
                         (hp ? " high-pass" : " low-pass"));
            const int total = Crossover::computeSide(plot, hp, t.type, gridHz(ic));
            EXPECT_NEAR(response(plot, total)[ic], (hp ? 4.5 : -4.5) * t.order, 1e-6);
        }
    }
}

TEST(CrossoverTest, BypassAndOutOfRangeTypesGiveAFlatTotalAtTheFrequency) {
    Plot plot(nullptr);
    for (int type : {0, 21, 200}) {
        SCOPED_TRACE(type);
        // Computing type 18 on both sides first fills the work sections with non-zero responses.
        // That way a bypass that touched them would show up in curve 13.
        Crossover::computeSide(plot, false, 18, 2000.0); // sections and total now busy
        Crossover::computeSide(plot, true, 18, 300.0);
        std::vector<double> before(response(plot, 13), response(plot, 13) + 4096);
        const int total = Crossover::computeSide(plot, true, type, 440.0);
        const FilterCurve& c = *plot.Curve[static_cast<std::size_t>(total)];
        EXPECT_EQ(c.Type, FilterType::Bypass);
        EXPECT_EQ(c.Freq, 440.0) << "the HPF handle stays at the set frequency";
        // A bypass total must be exactly 0 dB at every one of the 4096 points.
        for (int i = 0; i < 4096; ++i)
            ASSERT_EQ(c.Response[static_cast<std::size_t>(i)], 0.0) << "point " << i;
        EXPECT_EQ(std::vector<double>(response(plot, 13), response(plot, 13) + 4096), before)
            << "bypass leaves the work sections alone";
    }
}

// With the default totals 10/11 and work sections 13..17, a base b puts the low-pass total at b +
// 1 and the sections up to b + 7. Base 20 would pass the last curve, 26, and -1 is negative, so
// both must compute nothing and leave curve 26 untouched.
TEST(CrossoverTest, ABaseCurveWhoseSectionsLieBeyondThePlotComputesNothing) {
    Plot plot(nullptr);
    const std::vector<double> last(response(plot, 26), response(plot, 26) + 4096);
    for (int base : {20, -1}) {
        SCOPED_TRACE(base);
        EXPECT_EQ(Crossover::computeSide(plot, false, 18, 1000.0, base), -1);
        Crossover::CalcHpLpCurve(plot, true, 18, 1000.0, base);
    }
    EXPECT_EQ(std::vector<double>(response(plot, 26), response(plot, 26) + 4096), last);
    EXPECT_EQ(Crossover::computeSide(plot, false, 18, 1000.0, 19), 20)
        << "19 + 7 is the last curve";
}

TEST(CrossoverTest, FirstOrderButterworthAndBesselDrawTheSameCurve) {
    Plot plot(nullptr);
    // A Bessel order-4 low-pass first fills all five work sections, giving a snapshot against
    // which untouched sections can be recognised.
    Crossover::computeSide(plot, false, 19, 5000.0);
    std::vector<std::vector<double>> work;
    for (int s = 13; s <= 17; ++s)
        work.emplace_back(response(plot, s), response(plot, s) + 4096);

    Crossover::computeSide(plot, true, 1, 800.0); // BW -6dB: straight into the total
    for (int s = 13; s <= 17; ++s)
        EXPECT_EQ(std::vector<double>(response(plot, s), response(plot, s) + 4096),
                  work[static_cast<std::size_t>(s - 13)])
            << "BW -6dB does not use work section " << s;
    std::vector<double> bw(response(plot, 10), response(plot, 10) + 4096);

    // First-order Bessel and Butterworth share the prototype 1/(s + 1). Going through section 13
    // must therefore reproduce the direct curve within 1e-9.
    Crossover::computeSide(plot, true, 2, 800.0); // BL -6dB: through section 13
    for (int i = 0; i < 4096; ++i)
        ASSERT_NEAR(response(plot, 10)[i], bw[static_cast<std::size_t>(i)], 1e-9) << i;
}

// Both sides share the work sections: a cascade must not pick up what the other side
// left in the sections it does not use.
TEST(CrossoverTest, ASideIgnoresWhatTheOtherSideLeftInTheWorkSections) {
    Plot plot(nullptr);
    const int ic = 2625;
    const double corner = gridHz(ic);
    // The low-pass side leaves responses in the work sections. The high-pass LK -24dB uses only
    // the first two, so the other three must be reset rather than summed into its total.
    Crossover::computeSide(plot, false, 18, 3000.0); // BW -48dB low-pass: all five in use
    const int total = Crossover::computeSide(plot, true, 10, corner); // LK -24dB
    EXPECT_NEAR(response(plot, total)[ic], MinusSixDb, 0.003);
    for (int s = 15; s <= 17; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(plot.Curve[static_cast<std::size_t>(s)]->Type, FilterType::Bypass);
        // A reset section keeps 1000 Hz as its frequency and a zero response, as the reference
        // checks below also show.
        EXPECT_EQ(plot.Curve[static_cast<std::size_t>(s)]->Freq, 1000.0);
        EXPECT_EQ(response(plot, s)[100], 0.0);
        EXPECT_EQ(response(plot, s)[3000], 0.0);
    }
    const TypeCase lr24{10, Family::LinkwitzRiley, 4};
    EXPECT_NEAR(response(plot, total)[ic + 300], referenceDb(lr24, true, gridHz(ic + 300), corner),
                0.01);
    EXPECT_NEAR(response(plot, total)[ic - 300], referenceDb(lr24, true, gridHz(ic - 300), corner),
                0.01);
}

// Each side owns one total: computing the low-pass side must leave curve 10 bitwise unchanged.
// Recomputing the same low-pass inputs must reproduce curve 11 exactly.
TEST(CrossoverTest, ComputingOneSideLeavesTheOtherTotalUnchanged) {
    Plot plot(nullptr);
    Crossover::computeSide(plot, true, 12, 120.0);
    Crossover::computeSide(plot, false, 9, 4000.0);
    const std::vector<double> hp(response(plot, 10), response(plot, 10) + 4096);
    const std::vector<double> lp(response(plot, 11), response(plot, 11) + 4096);
    Crossover::computeSide(plot, false, 20, 6000.0);
    EXPECT_EQ(std::vector<double>(response(plot, 10), response(plot, 10) + 4096), hp);
    Crossover::computeSide(plot, true, 3, 90.0);
    EXPECT_NE(std::vector<double>(response(plot, 11), response(plot, 11) + 4096), lp)
        << "the low-pass total holds its own last computation, not the earlier one";
    Crossover::computeSide(plot, false, 9, 4000.0);
    EXPECT_EQ(std::vector<double>(response(plot, 11), response(plot, 11) + 4096), lp);
}

// Every work section holds its own section's parameters in both views, the doubled sections
// of a Linkwitz-Riley type included: the handles and the parameter box read them.
TEST(CrossoverTest, EveryWorkSectionHoldsItsSectionsParameters) {
    // Mode 0 is the magnitude view and mode 1 the phase view. Types start at 2 because bypass and
    // the direct type 1 fill no work sections.
    for (std::uint8_t mode : {0, 1}) {
        Plot plot(nullptr);
        plot.SetPhaseMode(mode);
        for (int type = 2; type < Crossover::TypeCount; ++type) {
            for (bool hp : {true, false}) {
                SCOPED_TRACE(std::string(XoverTypeNames[static_cast<std::size_t>(type)]) +
                             (hp ? " high-pass" : " low-pass") + (mode ? " phase" : " mag"));
                Crossover::computeSide(plot, hp, type, 1234.5);
                const Crossover::Plan plan = Crossover::planOf(type, hp);
                for (int i = 0; i < 5; ++i) {
                    const Section& sec = plan.sections[static_cast<std::size_t>(i)];
                    const FilterCurve& c = *plot.Curve[static_cast<std::size_t>(13 + i)];
                    EXPECT_EQ(c.Type, sec.type) << "section " << i + 1;
                    EXPECT_EQ(c.CoefA, sec.coefA) << "section " << i + 1;
                    EXPECT_EQ(c.CoefB, sec.coefB) << "section " << i + 1;
                    // Active sections take the set frequency, and unused ones sit at the 1000 Hz
                    // reset value.
                    EXPECT_EQ(c.Freq, sec.active() ? 1234.5 : 1000.0) << "section " << i + 1;
                    EXPECT_EQ(c.Gain, 0.0) << "section " << i + 1;
                    EXPECT_EQ(c.Q, 0.05) << "section " << i + 1;
                }
            }
        }
    }
}

// The total is evaluated as one cascade; it must stay the sum of its sections' responses,
// each evaluated on its own as a FilterCurve evaluates it, within 1e-9 dB and 1e-9 degrees
// at every grid point: every type, both sides, both views, corners across the whole range
// (where a section's phase comes close to 0 or 180 degrees at the grid's ends).
TEST(CrossoverTest, TotalEqualsItsSectionsEvaluatedOneByOne) {
    constexpr double MaxDb = 1e-9;
    constexpr double MaxPhaseUnits = 1e-10; // 1e-9 degrees in units of 10 degrees
    // The corners span the whole code range: code 0 is 19.7 Hz and code 300 is 20.16 kHz, as
    // FrequencyTexts shows.
    const double corners[] = {Converters::CodeToFreq(0),  61.3, 1000.0, 1015.7, 7777.0,
                              Converters::CodeToFreq(300)};
    for (std::uint8_t mode : {0, 1}) {
        Plot plot(nullptr);
        plot.SetPhaseMode(mode);
        for (int type = 0; type < Crossover::TypeCount; ++type)
            for (bool hp : {true, false})
                for (double corner : corners) {
                    SCOPED_TRACE(std::string(XoverTypeNames[static_cast<std::size_t>(type)]) +
                                 (hp ? " high-pass at " : " low-pass at ") +
                                 std::to_string(corner) + (mode ? " phase" : " mag"));
                    const int total = Crossover::computeSide(plot, hp, type, corner);
                    const Crossover::Plan plan = Crossover::planOf(type, hp);
                    std::vector<double> sum(4096, 0.0);
                    // For a cascade, every active section is evaluated alone at the corner with
                    // gain 0 and Q 0.05, and the results are summed. A Flat or Direct plan is
                    // compared with a single curve built from its total section.
                    if (plan.kind == PlanKind::Cascade) {
                        for (const Section& sec : plan.sections) {
                            if (!sec.active()) continue;
                            FilterCurve alone;
                            alone.PhaseMode = mode;
                            alone.SetFilterCoef(0.0, corner, 0.05, sec.type, sec.coefA, sec.coefB);
                            for (std::size_t i = 0; i < sum.size(); ++i)
                                sum[i] += alone.Response[i];
                        }
                    } else {
                        FilterCurve alone;
                        alone.PhaseMode = mode;
                        alone.SetFilterCoef(0.0, corner, 0.05, plan.total.type, plan.total.coefA,
                                            plan.total.coefB);
                        sum.assign(alone.Response.begin(), alone.Response.end());
                    }
                    const double* r = response(plot, total);
                    // off counts failing points, but only the first three are reported, to keep
                    // the output short. worst keeps the largest difference for the final message.
                    int off = 0;
                    double worst = 0.0;
                    for (int i = 0; i < 4096; ++i) {
                        const double d = std::abs(r[i] - sum[static_cast<std::size_t>(i)]);
                        worst = std::max(worst, d);
                        // The test is written as !(d <= tol), so a NaN difference counts as a
                        // failure instead of passing silently.
                        if (!(d <= (mode ? MaxPhaseUnits : MaxDb)) && off++ < 3)
                            ADD_FAILURE() << "point " << i << ": " << r[i] << " against "
                                          << sum[static_cast<std::size_t>(i)];
                    }
                    EXPECT_EQ(off, 0) << "points off; largest difference " << worst;
                }
    }
}

// Below 1 kHz a frequency shows with one decimal, and the stepped text adds a leading space. From
// code 170 (1 kHz) both show thousands as "x.xxK", or "xx.xxK" above 10 kHz.
TEST(CrossoverTest, FrequencyTexts) {
    using Crossover::FreqTextKind;
    const struct {
        int code;
        FreqTextKind kind;
        const char* text;
    } cases[] = {
        {0, FreqTextKind::Typed, "19.7"},      {0, FreqTextKind::Stepped, " 19.7"},
        {169, FreqTextKind::Typed, "977.2"},   {169, FreqTextKind::Stepped, " 977.2"},
        {170, FreqTextKind::Typed, "1.00K"},   {170, FreqTextKind::Stepped, "1.00K"},
        {188, FreqTextKind::Stepped, "1.52K"}, {300, FreqTextKind::Typed, "20.16K"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Crossover::freqText(Converters::CodeToFreq(c.code), c.kind), c.text);
        // The single-precision overload must round to the same text as the double one.
        EXPECT_EQ(Crossover::freqText(float(Converters::CodeToFreq(c.code)), c.kind), c.text)
            << "single precision, as the spin step holds it";
    }
}

// The parser accepts an optional case-insensitive k, kHz or Hz suffix right after the digits. A
// comma ends the number. Values below or above the range clamp to code 0 or 300. Spaces, signs,
// exponents, repeated dots, zero and empty text are refused.
TEST(CrossoverTest, TypedFrequencies) {
    const struct {
        const char* text;
        int code; // -1: refused
    } cases[] = {
        {"2k", 200},     {"1.5k", 188},   {"1.5kHz", 188}, {"1.5KHZ", 188},
        {"100", 70},     {"19", 0},       {"80", 61},      {"12k", 278},
        {"20.16K", 300}, {"100000", 300}, {"1,5", 0}, // a comma ends the number: 1 Hz, clamped
        {"1,5k", 170},                                // 1 kHz
        {"5.", 0},       {"1.5 kHz", -1}, {"-100", -1},    {"1e3", -1},
        {"1.2.3", -1},   {"12..5", -1},   {"0", -1},       {".", -1},
        {"0.0", -1},     {"00", -1},      {",5", -1},      {"", -1},
        {"k", -1},       {"Hz", -1},      {" 977.2", -1}, // a stepped text left in the box
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const auto r = Crossover::parseTypedFreq(c.text);
        if (c.code < 0) {
            EXPECT_FALSE(r.has_value());
            continue;
        }
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->code, c.code);
        // hz is the frequency of the chosen code, not the typed value: "2k" gives CodeToFreq(200),
        // whatever that exact value is.
        EXPECT_EQ(r->hz, Converters::CodeToFreq(c.code));
    }
}
