/*
 * Reads and writes the little-endian words and fixed-size records of a preset image, and builds
 * the factory image once, on first use. Each Read/Write pair uses the same offsets, so a record
 * round-trips unchanged. makeFactory fills a zeroed image channel by channel through the Preset
 * offset helpers and these writers. FactoryPresetBlock caches the result in a function-local
 * static.
 */
#include "device/PresetBlock.h"

#include <QByteArray>

#include <cstring>

std::uint16_t ReadWord(const std::uint8_t* image, int offset) {
    // Low byte at offset, high byte at offset + 1: bytes 0x18 0x01 give 0x0118 = 280. The caller
    // must keep offset + 1 inside the buffer.
    return std::uint16_t(image[offset] | (image[offset + 1] << 8));
}

void WriteWord(std::uint8_t* image, int offset, std::uint16_t value) {
    image[offset] = std::uint8_t(value & 0xFF);
    image[offset + 1] = std::uint8_t(value >> 8);
}

PeqBandRecord ReadBand(const std::uint8_t* p) {
    // Bytes 0..1 are gain, 2..3 freq, 4 q and 5 type: six bytes, Preset::BandRecordSize.
    return {ReadWord(p, 0), ReadWord(p, 2), p[4], p[5]};
}

void WriteBand(std::uint8_t* p, const PeqBandRecord& r) {
    WriteWord(p, 0, r.gain);
    WriteWord(p, 2, r.freq);
    p[4] = r.q;
    p[5] = r.type;
}

CrossoverRecord ReadCrossover(const std::uint8_t* p) {
    return {ReadWord(p, 0), ReadWord(p, 2), p[4], p[5]};
}

void WriteCrossover(std::uint8_t* p, const CrossoverRecord& r) {
    WriteWord(p, 0, r.hpFreq);
    WriteWord(p, 2, r.lpFreq);
    p[4] = r.hpType;
    p[5] = r.lpType;
}

CompressorRecord ReadCompressor(const std::uint8_t* p) {
    // Two single bytes, then three words: eight bytes, Preset::CompressorRecordSize.
    return {p[0], p[1], ReadWord(p, 2), ReadWord(p, 4), ReadWord(p, 6)};
}

void WriteCompressor(std::uint8_t* p, const CompressorRecord& r) {
    p[0] = r.ratio;
    p[1] = r.knee;
    WriteWord(p, 2, r.attack);
    WriteWord(p, 4, r.release);
    WriteWord(p, 6, r.threshold);
}

GateRecord ReadGate(const std::uint8_t* p) {
    return {ReadWord(p, 0), ReadWord(p, 2), ReadWord(p, 4), ReadWord(p, 6)};
}

void WriteGate(std::uint8_t* p, const GateRecord& r) {
    WriteWord(p, 0, r.attack);
    WriteWord(p, 2, r.release);
    WriteWord(p, 4, r.hold);
    WriteWord(p, 6, r.threshold);
}

namespace {

// Each band gets one frequency code; freq is the only field set on each band.
constexpr std::uint16_t InputBandFreqs[ChannelLayout::InputBands] = {49, 101, 148, 200, 255};
constexpr std::uint16_t OutputBandFreqs[ChannelLayout::OutputBands] = {31,  71,  118, 161,
                                                                       200, 240, 270};
constexpr std::uint16_t FactoryGain = 280; // 0 dB

PresetImage makeFactory() {
    // img{} zeroes all 610 bytes, so every field not written below stays 0, including the marker
    // byte and the mute and bypass words.
    PresetImage img{};
    std::uint8_t* p = img.data();
    // The literal is exactly 14 characters, so copying NameSize bytes fills the field with no
    // terminator.
    std::memcpy(p + Preset::NameOffset, "Default Preset", Preset::NameSize);
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch) {
        std::uint8_t* rec = p + Preset::ChannelOffset(ch);
        const bool in = ChannelLayout::isInput(ch);
        const QByteArray name = ChannelLayout::channelName(ch).toLatin1();
        // Copies the Latin-1 name without a terminator; the rest of the 8-byte field stays zero
        // from the image.
        std::memcpy(rec, name.constData(), std::size_t(name.size()));
        for (int b = 0; b < ChannelLayout::bandCount(ch); ++b) {
            PeqBandRecord band;
            band.freq = in ? InputBandFreqs[b] : OutputBandFreqs[b];
            WriteBand(p + Preset::BandOffset(ch, b), band);
        }
        WriteCrossover(p + Preset::CrossoverOffset(ch), CrossoverRecord{});
        WriteWord(p, Preset::GainOffset(ch), FactoryGain);
        // Each mask holds only the channel's own bit, so under the link-group rule every channel
        // leads a group of one and is unlinked.
        WriteWord(p, Preset::LinkMaskOffset(ch), std::uint16_t(1u << ChannelLayout::sideBit(ch)));
        if (in) {
            WriteGate(p + Preset::GateOffset(ch), GateRecord{});
        } else {
            // Odd outputs take InA, even outputs InB.
            WriteWord(p, Preset::MatrixOffset(ch), ChannelLayout::sideBit(ch) % 2 == 0 ? 1 : 2);
            WriteCompressor(p + Preset::CompressorOffset(ch), CompressorRecord{});
        }
    }
    return img;
}

} // namespace

const PresetImage& FactoryPresetBlock() {
    // The image is built on the first call only, with initialisation the language makes
    // thread-safe, and the returned reference stays valid for the program's life.
    static const PresetImage factory = makeFactory();
    return factory;
}
