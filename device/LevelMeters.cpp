/*
 * Turns the processor's level reply into what the meters show. decodeLevels reads the payload into
 * eight signed dB levels and a limit mask; meterView then runs each channel through the input or
 * output bar formula and sets each output's limit lamp from its mask bit and its compressor's
 * ratio index. quietView gives the blanked state instead.
 */
#include "device/LevelMeters.h"

#include <algorithm>
#include <cmath>

namespace LevelMeters {

namespace {

constexpr double FloorDb = -54.0; // at or below: empty bar
constexpr double TopDb = -2.0;    // above: full bar
constexpr double SpanDb = 52.0;   // dB across the bar

// The floor test comes before the offset: -54 dB is not below the floor, so it gives 1 on an input
// bar and 0 on an output bar. -30 dB gives trunc(25/52*100) = 48 on an input bar and 46 on an
// output bar.
int barPosition(double dB, double offset) {
    if (std::isnan(dB) || dB < FloorDb) return BarMin;
    if (dB > TopDb) return BarMax;
    // -2 dB itself gives 101 on an input bar; the bar shows 100.
    return std::clamp(static_cast<int>(std::trunc((dB + offset) / SpanDb * 100.0)), BarMin, BarMax);
}

} // namespace

std::optional<LevelReading> decodeLevels(std::span<const std::uint8_t> payload) {
    if (payload.size() < LevelsPayloadSize) return std::nullopt;
    LevelReading r;
    // Each byte is read as a signed value, so 0xE2 becomes -30 dB.
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch)
        r.levelDb[static_cast<std::size_t>(ch)] =
            static_cast<std::int8_t>(payload[static_cast<std::size_t>(ch)]);
    // The mask is the ninth byte, right after the eight levels.
    r.limitMask = payload[ChannelLayout::Channels];
    return r;
}

int inputBarPosition(double dB) {
    return barPosition(dB, 55.0);
}

int outputBarPosition(double dB) {
    return barPosition(dB, 54.0);
}

int limitBarPosition(double value) {
    if (std::isnan(value)) return BarMin;
    // The clamp comes before trunc, so 100.7 gives 100 and -3 gives 0.
    return static_cast<int>(std::trunc(std::clamp(value, double(BarMin), double(BarMax))));
}

bool limitLit(std::uint8_t limitMask, int ch, std::uint8_t ratioIndex) {
    if (!ChannelLayout::isOutput(ch)) return false;
    return (limitMask & (1u << ChannelLayout::sideBit(ch))) != 0 && ratioIndex != 0;
}

MeterView meterView(const LevelReading& reading,
                    const std::array<std::uint8_t, ChannelLayout::Outputs>& ratioIndex) {
    MeterView v;
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch) {
        const auto i = static_cast<std::size_t>(ch);
        const double dB = reading.levelDb[i];
        v.levelDb[i] = static_cast<float>(dB);
        v.bar[i] = ChannelLayout::isInput(ch) ? inputBarPosition(dB) : outputBarPosition(dB);
        if (ChannelLayout::isOutput(ch)) {
            // One side bit picks the lamp and the ratio index here, and the mask bit inside
            // limitLit.
            const auto k = static_cast<std::size_t>(ChannelLayout::sideBit(ch));
            v.limit[k] = limitLit(reading.limitMask, ch, ratioIndex[k]) ? LampLit : LampOff;
        }
    }
    return v;
}

MeterView quietView() {
    MeterView v;
    v.levelDb.fill(static_cast<float>(QuietLevelDb));
    v.bar.fill(BarMin);
    v.limit.fill(LampOff);
    return v;
}

} // namespace LevelMeters
