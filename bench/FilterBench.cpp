// Response computation: one 4096-point section (grid tables against the plain
// point-by-point formula) and a whole editor update: 7 bands, a 4th-order crossover
// on each side added into its total, and the sum.
#include "display/BiquadResponse.h"
#include "display/FilterCurve.h"
#include "display/Plot.h"
#include "display/ResponseGrid.h"
#include "tests/unit/display/DirectResponse.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

static void BM_SectionMagnitude(benchmark::State& state) {
    FilterCurve c;
    double gain = 6.0;
    for (auto _ : state) {
        c.SetFilter(gain, 1000.0, 1.0, FilterType::Peak);
        gain = -gain;
        benchmark::DoNotOptimize(c.Response.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SectionMagnitude);

static void BM_SectionPhase(benchmark::State& state) {
    FilterCurve c;
    c.PhaseMode = 1;
    double gain = 6.0;
    for (auto _ : state) {
        c.SetFilter(gain, 1000.0, 1.0, FilterType::Peak);
        gain = -gain;
        benchmark::DoNotOptimize(c.Response.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SectionPhase);

// The plain per-point formula, for comparison; the argument is the phase mode.
static void BM_SectionDirect(benchmark::State& state) {
    FilterCurve c;
    c.Type = FilterType::Peak;
    c.Gain = 6.0;
    c.Q = 1.0;
    c.PhaseMode = static_cast<std::uint8_t>(state.range(0));
    std::array<double, 4096> out{};
    for (auto _ : state) {
        directResponse(c, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SectionDirect)->Arg(0)->Arg(1);

// Everything an editor recomputes after a full reload: 7 bands, Butterworth-4 on both
// crossover sides (two work sections each, added into totals 10 and 11), the sum.
static void BM_WholeEditor(benchmark::State& state) {
    Plot plot(nullptr);
    plot.SetPhaseMode(static_cast<std::uint8_t>(state.range(0)));
    for (auto _ : state) {
        for (int b = 0; b < 7; ++b)
            plot.Curve[static_cast<std::size_t>(b)]->SetFilter(
                b % 2 ? 3.0 : -4.5, 60.0 * (b + 1) * (b + 1), 1.4, EqTypeToFilterType[b % 7]);
        const struct {
            int total;
            int type;
            double freq;
        } sides[] = {{Plot::HighPassTotal, FilterType::ProtoHighPass2, 80.0},
                     {Plot::LowPassTotal, FilterType::ProtoLowPass2, 12000.0}};
        for (const auto& s : sides) {
            double* total = plot.Curve[static_cast<std::size_t>(s.total)]->Response.data();
            plot.Curve[14]->SetFilterCoef(0, s.freq, 0.05, s.type, 0.7654f, 0);
            plot.Curve[15]->SetFilterCoef(0, s.freq, 0.05, s.type, 1.8478f, 0);
            for (std::size_t i = 0; i < ResponseBuffer::Points; ++i)
                total[i] = plot.Curve[14]->Response[i] + plot.Curve[15]->Response[i];
        }
        plot.DrawSumCurve(0);
        benchmark::DoNotOptimize(plot.Curve[Plot::SumSection]->Response.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WholeEditor)->Arg(0)->Arg(1);

// One band drag step: one section and the sum.
static void BM_BandDragStep(benchmark::State& state) {
    Plot plot(nullptr);
    double f = 500.0;
    for (auto _ : state) {
        plot.Curve[2]->SetFilter(6.0, f, 2.0, FilterType::Peak);
        f = f > 5000.0 ? 500.0 : f * 1.01;
        plot.DrawSumCurve(0);
        benchmark::DoNotOptimize(plot.Curve[Plot::SumSection]->Response.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BandDragStep);

// The 4096-point sum of sections 0 to 11 alone.
static void BM_Sum(benchmark::State& state) {
    Plot plot(nullptr);
    for (auto _ : state) {
        plot.ComputeSum();
        benchmark::DoNotOptimize(plot.Curve[Plot::SumSection]->Response.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Sum);

// One biquad on the grid: the shipped loops (short polynomials for the logarithm and the
// arctangent) beside the same grid-table loops written with std::log10 and std::atan2, so
// what the polynomials gain is visible on its own.
namespace {
constexpr Biquad BenchBiquad{
    .b0 = 1.0412, .b1 = -1.9418, .b2 = 0.9063, .a1 = -1.9418, .a2 = 0.9475};

// The real and imaginary parts of the denominator (A) and numerator (B) at grid point i.
struct GridParts {
    double reA, imA, reB, imB;
};
inline GridParts gridParts(const Biquad& f, const ResponseGrid& g, int i) {
    return {(f.a0 + f.a1 * g.cos1[i]) + f.a2 * g.cos2[i], f.a1 * g.sin1[i] + f.a2 * g.sin2[i],
            (f.b0 + f.b1 * g.cos1[i]) + f.b2 * g.cos2[i], f.b1 * g.sin1[i] + f.b2 * g.sin2[i]};
}

void gridMagnitudeStd(const Biquad& f, double* out) {
    const ResponseGrid& g = ResponseGrid::instance();
    for (int i = 0; i < ResponseGridSize::Points; ++i) {
        const auto [reA, imA, reB, imB] = gridParts(f, g, i);
        out[i] = 10.0 * std::log10((reB * reB + imB * imB) / (reA * reA + imA * imA));
    }
}

void gridPhaseStd(const Biquad& f, double* out) {
    const ResponseGrid& g = ResponseGrid::instance();
    for (int i = 0; i < ResponseGridSize::Points; ++i) {
        const auto [reA, imA, reB, imB] = gridParts(f, g, i);
        const double num = imA * reB - reA * imB;
        const double den = reA * reB + imA * imB;
        // atan of the ratio as a principal value, as the shipped loop gives it.
        const double theta = den < 0.0 ? std::atan2(-num, -den) : std::atan2(num, den);
        out[i] = -theta * PhaseScale;
    }
}

// One grid loop over BenchBiquad per iteration.
void runGridLoop(benchmark::State& state, void (*loop)(const Biquad&, double*)) {
    std::array<double, ResponseGridSize::Points> out{};
    for (auto _ : state) {
        loop(BenchBiquad, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
} // namespace

static void BM_GridMagnitudePolynomial(benchmark::State& state) {
    runGridLoop(state, biquadMagnitude);
}
BENCHMARK(BM_GridMagnitudePolynomial);

static void BM_GridMagnitudeStdLog10(benchmark::State& state) {
    runGridLoop(state, gridMagnitudeStd);
}
BENCHMARK(BM_GridMagnitudeStdLog10);

static void BM_GridPhasePolynomial(benchmark::State& state) {
    runGridLoop(state, biquadPhase);
}
BENCHMARK(BM_GridPhasePolynomial);

static void BM_GridPhaseStdAtan2(benchmark::State& state) {
    runGridLoop(state, gridPhaseStd);
}
BENCHMARK(BM_GridPhaseStdAtan2);

BENCHMARK_MAIN();
