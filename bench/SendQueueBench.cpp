// A linked group's delay drag over a slow processor, played on the send queue alone in a
// clock of its own: every 60 ms the user's move hands the group's four delays over as one
// edit, every 300 ms the meters ask for levels, and the processor answers each frame ReplyMs
// after it was written (one frame in flight). The figures are what the user feels after the
// release: release_to_last_value_ms (until the last frame carrying the final value has been
// written) and frames_after_release. Goal at 300 ms per reply: the last value within 1500 ms.
// The time measured is the queue's own cost of the whole drag.
#include "device/FrameChange.h"
#include "device/McsCodes.h"
#include "device/links/SendQueue.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

namespace {

constexpr int MoveEveryMs = 60;
constexpr int LevelsEveryMs = 300;
constexpr int DragMs = 3000;
constexpr std::array<std::uint8_t, 4> Group = {3, 2, 4, 5}; // the moved row, its leader, the rest

TaggedFrame frame(std::uint8_t code, std::initializer_list<std::uint8_t> payload) {
    BSTM bytes{0x10, 0x02, 1, 0, code};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    bytes.insert(bytes.end(), {0x10, 0x03, 0});
    return {bytes, {}};
}

std::vector<TaggedFrame> edit(int value) {
    std::vector<TaggedFrame> frames;
    for (std::uint8_t channel : Group)
        frames.push_back(frame(Mcs::DELAY, {channel, std::uint8_t(value), 0}));
    return frames;
}

struct Figures {
    int releaseToLastMs = 0;
    int framesAfterRelease = 0;
};

Figures drag(int replyMs) {
    SendQueue queue;
    int answerAt = -1; // when the frame in flight is answered; -1: idle
    int lastValue = 0;
    int lastWritten = 0;       // when a frame carrying the last value was last written
    int writtenAfter = 0;      // frames written after the release
    std::array<int, 4> held{}; // the value each member last received
    const auto written = [&](const TaggedFrame& f, int t) {
        answerAt = t + replyMs;
        if (t > DragMs) ++writtenAfter;
        if (f.bytes[4] != Mcs::DELAY) return;
        for (std::size_t m = 0; m < Group.size(); ++m)
            if (Group[m] == f.bytes[5]) held[m] = f.bytes[6];
        lastWritten = t;
    };
    for (int t = 0;; ++t) {
        if (answerAt == t) {
            answerAt = -1;
            if (auto next = queue.next()) written(*next, t);
        }
        if (t <= DragMs && t % MoveEveryMs == 0) {
            lastValue = t / MoveEveryMs + 1;
            std::vector<TaggedFrame> frames = edit(lastValue);
            const TaggedFrame first = frames.front();
            if (queue.handEdit(std::move(frames))) written(first, t);
        }
        if (t % LevelsEveryMs == 0) {
            const TaggedFrame levels = frame(Mcs::MCS_GET_LEVELS, {});
            if (queue.hand(levels, false)) written(levels, t);
        }
        bool done = t > DragMs;
        for (int v : held)
            done = done && v == lastValue;
        if (done) return {lastWritten - DragMs, writtenAfter};
    }
}

void BM_GroupDelayDrag(benchmark::State& state) {
    Figures f;
    for (auto _ : state)
        benchmark::DoNotOptimize(f = drag(int(state.range(0))));
    state.counters["release_to_last_value_ms"] = f.releaseToLastMs;
    state.counters["frames_after_release"] = f.framesAfterRelease;
}

} // namespace

BENCHMARK(BM_GroupDelayDrag)->Arg(150)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
