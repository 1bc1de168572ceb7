#pragma once
#include "device/ChannelLayout.h"
#include "device/Records.h"

#include <array>
#include <cstdint>

// The processor's settings image: 610 bytes, words little-endian. The same layout is the
// model's current image, the processor's dumps and stored presets, and the preset file.
namespace Preset {

constexpr int Size = 610;

constexpr int MarkerOffset = 0; // byte: 0xFF in a stored preset in use
constexpr int NameOffset = 2;   // 14 bytes, blank-padded
constexpr int NameSize = 14;
constexpr int InputOffset = 16; // InA at 16, InB at 76
constexpr int InputRecordSize = 60;
constexpr int OutputOffset = 136; // Out k at 136 + 74 * (k - 1)
constexpr int OutputRecordSize = 74;
constexpr int InputMuteMask = 580;  // word: bit 0 InA, bit 1 InB
constexpr int OutputMuteMask = 582; // word: bit k-1 = Out k
constexpr int BandBypassBase = 584; // word per channel at 584 + 2 * ch: bit b = band b bypassed
constexpr int TestMode = 600;       // word: test-signal mode
constexpr int SineIndex = 602;      // word: sine frequency index
constexpr int InputEqBypass = 606;  // word: bit 0 InA, bit 1 InB
constexpr int OutputEqBypass = 608; // word: bit k-1 = Out k

constexpr int ChannelNameSize = 8; // NUL-padded, first field of both channel records

// Offsets inside an InputChannelRecord (60 bytes).
namespace In {
constexpr int Name = 0;
constexpr int Gate = 8;       // GateRecord
constexpr int Bands = 16;     // 5 PeqBandRecords
constexpr int Crossover = 46; // CrossoverRecord
constexpr int Gain = 52;      // word 0..400, 280 = 0 dB
constexpr int Polarity = 54;  // word, non-zero = inverted
constexpr int Delay = 56;     // word, 1/96 ms, 0..65280
constexpr int LinkMask = 58;  // word, bits 0..1
} // namespace In

// Offsets inside an OutputChannelRecord (74 bytes).
namespace Out {
constexpr int Name = 0;
constexpr int Matrix = 8;      // word: bit 0 InA, bit 1 InB
constexpr int Crossover = 10;  // CrossoverRecord
constexpr int Bands = 16;      // 7 PeqBandRecords
constexpr int Compressor = 58; // CompressorRecord
constexpr int Gain = 66;       // word 0..400, 280 = 0 dB
constexpr int Polarity = 68;   // word
constexpr int Delay = 70;      // word, 1/48 ms, 0..32640
constexpr int LinkMask = 72;   // word, bits 0..5
} // namespace Out

constexpr int BandRecordSize = 6;
constexpr int CrossoverRecordSize = 6;
constexpr int CompressorRecordSize = 8;
constexpr int GateRecordSize = 8;

// Start of a channel's record in the image.
inline int ChannelOffset(int ch) {
    return ChannelLayout::isInput(ch)
               ? InputOffset + InputRecordSize * ch
               : OutputOffset + OutputRecordSize * ChannelLayout::sideBit(ch);
}
inline int GainOffset(int ch) {
    return ChannelOffset(ch) + (ChannelLayout::isInput(ch) ? In::Gain : Out::Gain);
}
inline int PolarityOffset(int ch) {
    return ChannelOffset(ch) + (ChannelLayout::isInput(ch) ? In::Polarity : Out::Polarity);
}
inline int DelayOffset(int ch) {
    return ChannelOffset(ch) + (ChannelLayout::isInput(ch) ? In::Delay : Out::Delay);
}
inline int LinkMaskOffset(int ch) {
    return ChannelOffset(ch) + (ChannelLayout::isInput(ch) ? In::LinkMask : Out::LinkMask);
}
inline int CrossoverOffset(int ch) {
    return ChannelOffset(ch) + (ChannelLayout::isInput(ch) ? In::Crossover : Out::Crossover);
}
inline int BandOffset(int ch, int band) {
    return ChannelOffset(ch) + (ChannelLayout::isInput(ch) ? In::Bands : Out::Bands) +
           BandRecordSize * band;
}
inline int CompressorOffset(int output) {
    return ChannelOffset(output) + Out::Compressor;
}
inline int GateOffset(int input) {
    return ChannelOffset(input) + In::Gate;
}
inline int MatrixOffset(int output) {
    return ChannelOffset(output) + Out::Matrix;
}
inline int MuteMaskOffset(int ch) {
    return ChannelLayout::isInput(ch) ? InputMuteMask : OutputMuteMask;
}
inline int EqBypassOffset(int ch) {
    return ChannelLayout::isInput(ch) ? InputEqBypass : OutputEqBypass;
}
inline int BandBypassOffset(int ch) {
    return BandBypassBase + 2 * ch;
}

} // namespace Preset

using PresetImage = std::array<std::uint8_t, Preset::Size>;

// Little-endian access to an image (or any byte buffer) at a byte offset.
std::uint16_t ReadWord(const std::uint8_t* image, int offset);
void WriteWord(std::uint8_t* image, int offset, std::uint16_t value);

PeqBandRecord ReadBand(const std::uint8_t* p);
void WriteBand(std::uint8_t* p, const PeqBandRecord& r);
CrossoverRecord ReadCrossover(const std::uint8_t* p);
void WriteCrossover(std::uint8_t* p, const CrossoverRecord& r);
CompressorRecord ReadCompressor(const std::uint8_t* p);
void WriteCompressor(std::uint8_t* p, const CompressorRecord& r);
GateRecord ReadGate(const std::uint8_t* p);
void WriteGate(std::uint8_t* p, const GateRecord& r);

// The processor's factory settings.
const PresetImage& FactoryPresetBlock();
