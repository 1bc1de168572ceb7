// One crossover side at its largest: an 8th-order total (four second-order sections and
// one flat section in the work sections, summed into the total) on the 4096-point grid,
// for the three 8th-order families, in the magnitude and the phase view.
// Goal: under 20 us per total, 40 us in the phase view.
#include "display/Plot.h"
#include "editors/eq/Crossover.h"

#include <benchmark/benchmark.h>

namespace {

// Arguments: crossover type index (18 "BW -48dB", 19 "BL -48dB", 20 "LK -48dB"), view.
void runSide(benchmark::State& state, bool highPass) {
    Plot plot(nullptr);
    plot.SetPhaseMode(static_cast<std::uint8_t>(state.range(1)));
    const int type = static_cast<int>(state.range(0));
    const int total = highPass ? Plot::HighPassTotal : Plot::LowPassTotal;
    double corner = 1000.0;
    for (auto _ : state) {
        Crossover::CalcHpLpCurve(plot, highPass, type, corner);
        corner = corner == 1000.0 ? 1015.7 : 1000.0; // a fresh design every time
        benchmark::DoNotOptimize(plot.Curve[static_cast<std::size_t>(total)]->Response.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// The three 8th-order families in the magnitude view, and BL-48 in the phase view.
void sideCases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"type", "phase"})
        ->Args({18, 0})
        ->Args({19, 0})
        ->Args({20, 0})
        ->Args({19, 1})
        ->Unit(benchmark::kMicrosecond);
}

} // namespace

// The low-pass side.
static void BM_CrossoverTotal(benchmark::State& state) {
    runSide(state, false);
}
BENCHMARK(BM_CrossoverTotal)->Apply(sideCases);

// The high-pass side: its cascade keeps the sections' own numerators over the lower part
// of the grid, where their terms cancel, so it costs more than the low-pass side.
static void BM_CrossoverTotalHighPass(benchmark::State& state) {
    runSide(state, true);
}
BENCHMARK(BM_CrossoverTotalHighPass)->Apply(sideCases);

BENCHMARK_MAIN();
