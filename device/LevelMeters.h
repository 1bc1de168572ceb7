#pragma once
#include "device/ChannelLayout.h"
#include <array>
#include <cstdint>
#include <optional>
#include <span>

// The level meters' arithmetic, without a window. The processor's level reply (code 64)
// carries eight signed dB levels (InA, InB, Out1..Out6) and a limiter bit mask.
namespace LevelMeters {

constexpr std::size_t LevelsPayloadSize = 9; // 8 levels + limit mask
constexpr double QuietLevelDb = -55.0;       // what a blanked meter is given; shows 0
constexpr int BarMin = 0;                    // bar positions 0..100
constexpr int BarMax = 100;
constexpr int LampOff = 0; // limit lamp positions
constexpr int LampLit = 100;

struct LevelReading {
    std::array<int, ChannelLayout::Channels> levelDb{}; // dB, -128..127
    std::uint8_t limitMask = 0; // bit k: output k + 1 (channel k + 2) limiting
};

// Reads a level reply's payload; nullopt when it is shorter than 9 bytes (the meters then
// keep their last reading). Bytes beyond the ninth are ignored.
std::optional<LevelReading> decodeLevels(std::span<const std::uint8_t> payload);

// Bar position of an input's level (the strip's bar and the gate window's bar):
// 0 below -54 dB, 100 above -2 dB, else trunc((dB + 55) / 52 * 100) held within 0..100.
int inputBarPosition(double dB);
// Bar position of an output's level (the strip's, compressor window's and matrix window's
// bars): as for inputs with dB + 54.
int outputBarPosition(double dB);
// A limit lamp value given as a number: trunc(value) held within 0..100; NaN gives 0.
int limitBarPosition(double value);

// Whether output channel ch's (2..7) limit lamp is lit: its bit in the mask is set and its
// compressor's ratio index is not 0 (a ratio of 1.0 never limits).
bool limitLit(std::uint8_t limitMask, int ch, std::uint8_t ratioIndex);

// Everything one reading shows, per meter.
struct MeterView {
    std::array<float, ChannelLayout::Channels> levelDb{}; // passed to the editor windows' ShowLevel
    std::array<int, ChannelLayout::Channels> bar{}; // the strips' bars, pbLevelInA..pbLevelOut6
    std::array<int, ChannelLayout::Outputs>
        limit{}; // pbLimitOut1..6 and the compressor windows' ShowLimit
};

// The view of a reading, given the ratio index of each output's compressor (Out1..Out6).
MeterView meterView(const LevelReading& reading,
                    const std::array<std::uint8_t, ChannelLayout::Outputs>& ratioIndex);
// Every meter blank and every lamp off (levels QuietLevelDb).
MeterView quietView();

} // namespace LevelMeters
