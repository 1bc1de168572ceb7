// Building and parsing frames: frames per second.
#include "device/LCmd.h"
#include "device/McsCommands.h"

#include <benchmark/benchmark.h>

static void BM_BuildPeqFrame(benchmark::State& state) {
    for (auto _ : state) {
        // The frame record is rebuilt inside the loop, so each iteration times its construction as
        // well as BuildFrame.
        CM_MCS_PEQ f(1, 3, 2, PeqBandRecord{130, 170, 25, 0}, 0);
        benchmark::DoNotOptimize(LCmd::BuildFrame(f, 1));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildPeqFrame);

static void BM_ParseParameterBlock(benchmark::State& state) {
    BSTM payload(51, 0x10);
    LCmd reply(1, 36);
    reply.GetPayload() = payload;
    // The wire frame is built once, before the loop, so each iteration times only the parse of
    // this frame with its 51-byte payload.
    BSTM wire = LCmd::BuildFrame(reply, 1);
    for (auto _ : state) {
        LCmd parsed(wire, 1);
        benchmark::DoNotOptimize(parsed.GetPayload().data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseParameterBlock);

BENCHMARK_MAIN();
