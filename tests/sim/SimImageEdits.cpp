/*
 * Applies parameter setter requests to a preset image, as the processor would. apply checks the
 * payload length against minPayload, handles the two device-wide setters itself and passes the
 * rest to applyChannelSetter. That function takes the channel from payload byte 0 and chooses
 * which channels to write: the stored link mask (ownTargets), the group mask plus the channel
 * itself (groupTargets), or the channel alone. forEachTarget turns a side-relative bit mask into
 * channel numbers. copyChannel copies three mask entries and a fixed byte range of the channel
 * record, and copyByRule spreads that copy according to CopyRule.
 */
#include "tests/sim/SimImageEdits.h"

#include "device/ChannelLayout.h"
#include "device/McsCodes.h"

#include <cstring>

namespace SimImageEdits {
namespace {

// copyChannel moves the bytes [From, To) of the record: 50 bytes for an input, 62 for an output.
constexpr int InputRecordCopyFrom = 8;   // gate .. delay of an InputChannelRecord
constexpr int InputRecordCopyTo = 58;    // exclusive: the link mask stays
constexpr int OutputRecordCopyFrom = 10; // crossover .. delay of an OutputChannelRecord
constexpr int OutputRecordCopyTo = 72;

// Mask bit of ch within its side's masks.
std::uint16_t ownBit(int ch) {
    return std::uint16_t(1u << ChannelLayout::sideBit(ch));
}

std::uint16_t linkMask(const PresetImage& image, int ch) {
    return ReadWord(image.data(), Preset::LinkMaskOffset(ch));
}

// Channels an own-mask setter (gain, polarity, mute, delay) writes: exactly the channel's
// own mask, without any search. A member's mask is 0, so its edit alone changes nothing;
// the editor follows it with its leader's.
std::uint16_t ownTargets(const PresetImage& image, int ch) {
    return linkMask(image, ch);
}

std::uint16_t groupTargets(const PresetImage& image, int ch) {
    // Adding ownBit makes sure the edited channel is written even when groupMask returned a mask
    // without it.
    return std::uint16_t(groupMask(image, ch) | ownBit(ch));
}

// Calls f(channel) for every channel of ch's side whose bit is in mask.
template <typename F> void forEachTarget(int ch, std::uint16_t mask, F f) {
    // Bit j is relative to the side's start. If a side started at channel 4, mask 0b0101 would
    // give channels 4 and 6.
    for (int j = 0; j < ChannelLayout::sideSize(ch); ++j)
        if (mask & (1u << j)) f(ChannelLayout::sideStart(ch) + j);
}

void setBit(std::uint8_t* image, int offset, int bit, bool on) {
    std::uint16_t w = ReadWord(image, offset);
    w = on ? std::uint16_t(w | (1u << bit)) : std::uint16_t(w & ~(1u << bit));
    WriteWord(image, offset, w);
}

std::uint16_t word(const BSTM& p, std::size_t at) {
    // Little-endian: bytes 0x34 0x12 give 0x1234. minPayload keeps at + 1 within the payload.
    return std::uint16_t(p[at] | (p[at + 1] << 8));
}

// Minimum payload length per setter code; 0 for codes that are not setters.
std::size_t minPayload(std::uint8_t code) {
    // Each length covers the highest byte the setter reads. COMP reads word(p, 7), i.e. bytes 7
    // and 8, so it needs 9.
    switch (code) {
    case Mcs::COMP:
        return 9;
    case Mcs::LOW_PASS:
    case Mcs::HIGH_PASS:
        return 4;
    case Mcs::PEQ:
        return 9;
    case Mcs::GAIN:
        return 3;
    case Mcs::MUTE:
    case Mcs::POLARITY:
        return 2;
    case Mcs::DELAY:
        return 3;
    case Mcs::WORK_MODE:
    case Mcs::MATRIX:
    case Mcs::MCS_LINK_MASK:
    case Mcs::MCS_EQ_BYPASS:
    case Mcs::MCS_COPY_CHANNEL:
        return 2;
    case Mcs::CHANNEL_NAME:
        // One channel byte, then the fixed-size name.
        return 1 + Preset::ChannelNameSize;
    case Mcs::GATE:
        return 9;
    case Mcs::PRESETNAME:
        return Preset::NameSize;
    default:
        return 0;
    }
}

bool copyByRule(PresetImage& image, int src, int dst, CopyRule rule) {
    // dst comes straight from a payload byte, so it is checked here; the caller has already
    // checked src.
    if (!ChannelLayout::isChannel(dst) ||
        ChannelLayout::isInput(src) != ChannelLayout::isInput(dst))
        return false;
    if (rule == CopyRule::DestinationOnly) return copyChannel(image, src, dst);
    // The group always includes dst, and it may include src, which copyChannel treats as a
    // successful no-op.
    forEachTarget(dst, groupTargets(image, dst), [&](int j) { copyChannel(image, src, j); });
    return true;
}

bool applyChannelSetter(PresetImage& image, std::uint8_t code, const BSTM& p, CopyRule copyRule) {
    std::uint8_t* img = image.data();
    const int ch = p[0];
    // An unknown channel byte rejects the request before anything is written.
    if (!ChannelLayout::isChannel(ch)) return false;
    const bool in = ChannelLayout::isInput(ch);
    switch (code) {
    case Mcs::GAIN:
        forEachTarget(ch, ownTargets(image, ch),
                      [&](int j) { WriteWord(img, Preset::GainOffset(j), word(p, 1)); });
        return true;
    case Mcs::POLARITY:
        forEachTarget(ch, ownTargets(image, ch),
                      [&](int j) { WriteWord(img, Preset::PolarityOffset(j), p[1]); });
        return true;
    case Mcs::DELAY:
        forEachTarget(ch, ownTargets(image, ch),
                      [&](int j) { WriteWord(img, Preset::DelayOffset(j), word(p, 1)); });
        return true;
    case Mcs::MUTE:
        forEachTarget(ch, ownTargets(image, ch), [&](int j) {
            // Mute is one bit per channel in a side mask; each target sets only its own bit.
            setBit(img, Preset::MuteMaskOffset(j), ChannelLayout::sideBit(j), p[1] != 0);
        });
        return true;
    case Mcs::PEQ: {
        const int band = p[1];
        // The band byte is unsigned, so only an upper bound is needed.
        if (band >= ChannelLayout::bandCount(ch)) return false;
        // Payload: channel at 0, band at 1, words at 2 and 4, bytes at 6 and 7, bypass flag at 8.
        const PeqBandRecord r{word(p, 2), word(p, 4), p[6], p[7]};
        forEachTarget(ch, groupTargets(image, ch), [&](int j) {
            WriteBand(img + Preset::BandOffset(j, band), r);
            // The band number is the bit index in the target's band-bypass word.
            setBit(img, Preset::BandBypassOffset(j), band, p[8] != 0);
        });
        return true;
    }
    case Mcs::HIGH_PASS:
    case Mcs::LOW_PASS:
        forEachTarget(ch, groupTargets(image, ch), [&](int j) {
            // Read-modify-write, so the other half of the crossover survives.
            CrossoverRecord x = ReadCrossover(img + Preset::CrossoverOffset(j));
            if (code == Mcs::HIGH_PASS) {
                x.hpFreq = word(p, 1);
                x.hpType = p[3];
            } else {
                x.lpFreq = word(p, 1);
                x.lpType = p[3];
            }
            WriteCrossover(img + Preset::CrossoverOffset(j), x);
        });
        return true;
    case Mcs::COMP: {
        // A compressor exists only on outputs; the gate below exists only on inputs.
        if (in) return false;
        const CompressorRecord r{p[1], p[2], word(p, 3), word(p, 5), word(p, 7)};
        forEachTarget(ch, groupTargets(image, ch),
                      [&](int j) { WriteCompressor(img + Preset::CompressorOffset(j), r); });
        return true;
    }
    case Mcs::GATE: {
        if (!in) return false;
        const GateRecord r{word(p, 1), word(p, 3), word(p, 5), word(p, 7)};
        forEachTarget(ch, groupTargets(image, ch),
                      [&](int j) { WriteGate(img + Preset::GateOffset(j), r); });
        return true;
    }
    case Mcs::MATRIX:
        if (in) return false;
        // Matrix, link mask, EQ bypass and name are written for the channel alone, never for its
        // group.
        WriteWord(img, Preset::MatrixOffset(ch), p[1]);
        return true;
    case Mcs::MCS_LINK_MASK:
        // The new mask decides the targets of later setters.
        WriteWord(img, Preset::LinkMaskOffset(ch), p[1]);
        return true;
    case Mcs::MCS_EQ_BYPASS:
        setBit(img, Preset::EqBypassOffset(ch), ChannelLayout::sideBit(ch), p[1] != 0);
        return true;
    case Mcs::CHANNEL_NAME:
        // The name takes the first ChannelNameSize bytes of the channel record.
        std::memcpy(img + Preset::ChannelOffset(ch), p.data() + 1, Preset::ChannelNameSize);
        return true;
    case Mcs::MCS_COPY_CHANNEL:
        // p[1] is the destination channel.
        return copyByRule(image, ch, p[1], copyRule);
    default:
        return false;
    }
}

} // namespace

bool isSetter(std::uint8_t code) {
    return minPayload(code) != 0;
}

std::uint16_t groupMask(const PresetImage& image, int ch) {
    const std::uint16_t bit = ownBit(ch);
    const std::uint16_t own = linkMask(image, ch);
    // A channel whose own mask holds its bit leads the group, and its mask is the group.
    if (own & bit) return own;
    std::uint16_t last = own;
    // Otherwise the lower channels of the side are scanned for a mask holding ch's bit; the first
    // one wins. Example: ch at side bit 2 with mask 0 and the side's first channel masked 0b0111
    // gives 0b0111.
    for (int j = ChannelLayout::sideStart(ch); j < ch; ++j) {
        last = linkMask(image, j);
        if (last & bit) return last;
    }
    // When no mask holds ch, the mask of the channel just below it is returned, or ch's own mask
    // when ch comes first on its side.
    return last;
}

bool copyChannel(PresetImage& image, int src, int dst) {
    if (!ChannelLayout::isChannel(src) || !ChannelLayout::isChannel(dst) ||
        ChannelLayout::isInput(src) != ChannelLayout::isInput(dst))
        return false;
    // Copying onto itself changes nothing and counts as success.
    if (src == dst) return true;
    std::uint8_t* img = image.data();
    WriteWord(img, Preset::BandBypassOffset(dst), ReadWord(img, Preset::BandBypassOffset(src)));
    // Mute and EQ bypass live in side masks, so src's bit is read and only dst's bit is written.
    const bool muted = ReadWord(img, Preset::MuteMaskOffset(src)) & ownBit(src);
    setBit(img, Preset::MuteMaskOffset(dst), ChannelLayout::sideBit(dst), muted);
    const bool eqBypassed = ReadWord(img, Preset::EqBypassOffset(src)) & ownBit(src);
    setBit(img, Preset::EqBypassOffset(dst), ChannelLayout::sideBit(dst), eqBypassed);
    const bool in = ChannelLayout::isInput(src);
    const int from = in ? InputRecordCopyFrom : OutputRecordCopyFrom;
    const int to = in ? InputRecordCopyTo : OutputRecordCopyTo;
    std::memmove(img + Preset::ChannelOffset(dst) + from, img + Preset::ChannelOffset(src) + from,
                 std::size_t(to - from));
    return true;
}

bool apply(PresetImage& image, std::uint8_t code, const BSTM& payload, CopyRule copyRule) {
    const std::size_t need = minPayload(code);
    // An unknown code (minimum 0) or a short payload is rejected before any write.
    if (need == 0 || payload.size() < need) return false;
    switch (code) {
    case Mcs::WORK_MODE:
        // Two payload bytes become two image words.
        WriteWord(image.data(), Preset::TestMode, payload[0]);
        WriteWord(image.data(), Preset::SineIndex, payload[1]);
        return true;
    case Mcs::PRESETNAME:
        std::memcpy(image.data() + Preset::NameOffset, payload.data(), Preset::NameSize);
        return true;
    default:
        return applyChannelSetter(image, code, payload, copyRule);
    }
}

} // namespace SimImageEdits
