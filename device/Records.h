#pragma once
#include <cstdint>

// The small records inside the channel records of a PresetBlock. Fields are in their
// stored order; words are little-endian in the image and on the wire.

struct PeqBandRecord {        // 6 bytes
    std::uint16_t gain = 120; // gain code 0..240, dB = (code - 120) * 0.1
    std::uint16_t freq = 0;   // frequency code 0..300
    std::uint8_t q = 25;      // Q code 0..100, index into QTable
    std::uint8_t type =
        0; // 0 Peak, 1 Low Shelf, 2 High Shelf, 3 Low Pass, 4 High Pass, 5/6 Allpass
    bool operator==(const PeqBandRecord&) const = default;
};

struct CrossoverRecord {        // 6 bytes
    std::uint16_t hpFreq = 0;   // high-pass frequency code 0..300
    std::uint16_t lpFreq = 300; // low-pass frequency code 0..300
    std::uint8_t hpType = 0;    // crossover type index 0..20, 0 = bypass
    std::uint8_t lpType = 0;    // crossover type index 0..20, 0 = bypass
    bool operator==(const CrossoverRecord&) const = default;
};

struct CompressorRecord {          // 8 bytes
    std::uint8_t ratio = 0;        // ratio index 0..15, 15 = limiter
    std::uint8_t knee = 0;         // dB 0..12
    std::uint16_t attack = 49;     // 0..998, shown as word + 1 ms
    std::uint16_t release = 499;   // 9..2999, shown as word + 1 ms
    std::uint16_t threshold = 220; // half-dB steps + 180, 0..220 = -90..+20 dB
    bool operator==(const CompressorRecord&) const = default;
};

struct GateRecord {              // 8 bytes
    std::uint16_t attack = 0;    // 0..998, shown as word + 1 ms
    std::uint16_t release = 99;  // 9..2999, shown as word + 1 ms
    std::uint16_t hold = 99;     // 9..998, shown as word + 1 ms
    std::uint16_t threshold = 0; // half-dB steps + 180, 0..180 = -90..0 dB
    bool operator==(const GateRecord&) const = default;
};

// Packed forms: a band as two words (gain + 65536 * freq, q + 256 * type) carries the same bytes.
inline std::uint32_t PackBandWord0(const PeqBandRecord& r) {
    return r.gain + 65536u * r.freq;
}
inline std::uint16_t PackBandWord1(const PeqBandRecord& r) {
    return std::uint16_t(r.q + 256u * r.type);
}
inline PeqBandRecord UnpackBand(std::uint32_t w0, std::uint16_t w1) {
    return {std::uint16_t(w0 & 0xFFFF), std::uint16_t(w0 >> 16), std::uint8_t(w1 & 0xFF),
            std::uint8_t(w1 >> 8)};
}
