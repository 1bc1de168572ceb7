#pragma once
// Helpers for the end-to-end tests of the multi-step transfers and the files: images that
// differ from the factory one, unit files built byte by byte, and the simulator's request
// log reduced to what a chain sent.
#include "device/ChannelLayout.h"
#include "device/LCmd.h"
#include "device/McsCodes.h"
#include "device/PresetBlock.h"
#include "device/PresetFile.h"
#include "tests/sim/SimProcessor.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace transfer {

// A request as the chain tests compare it: its code and its first two payload bytes
// (-1 where there is none).
struct Request {
    int code;
    int arg0;
    int arg1;
    bool operator==(const Request&) const = default;
};

inline void PrintTo(const Request& r, std::ostream* os) {
    *os << "{" << r.code << "," << r.arg0 << "," << r.arg1 << "}";
}

// A request reduced to its target: the channel for channel-addressed codes and the band for
// a PEQ band; a preset name keeps its code only.
inline Request target(Request r) {
    if (r.code == Mcs::PRESETNAME) r.arg0 = -1;
    if (r.code != Mcs::PEQ) r.arg1 = -1;
    return r;
}

inline std::string nameBytes(const char* text) {
    std::string s(text);
    s.resize(Preset::NameSize, ' ');
    return s;
}

// The factory image with edits that depend on seed: the preset name, a gain, a band, a
// delay, a channel name, a mute and the test-signal words; every code stays in range.
inline PresetImage editedImage(int seed, const char* name) {
    PresetImage img = FactoryPresetBlock();
    const std::string n = nameBytes(name);
    std::copy(n.begin(), n.end(), img.begin() + Preset::NameOffset);
    WriteWord(img.data(), Preset::GainOffset(2 + seed % 6), std::uint16_t(100 + seed));
    PeqBandRecord band;
    band.gain = std::uint16_t(60 + seed);
    band.freq = std::uint16_t(100 + seed);
    band.q = std::uint8_t(10 + seed);
    band.type = std::uint8_t(seed % 7);
    WriteBand(img.data() + Preset::BandOffset(seed % 2, 1), band);
    WriteWord(img.data(), Preset::DelayOffset(seed % 8), std::uint16_t(96 * seed));
    img[Preset::ChannelOffset(3) + 0] = std::uint8_t('A' + seed % 26);
    WriteWord(img.data(), Preset::OutputMuteMask, std::uint16_t(1u << (seed % 6)));
    WriteWord(img.data(), Preset::TestMode, std::uint16_t(seed % 3));
    WriteWord(img.data(), Preset::SineIndex, std::uint16_t(seed));
    return img;
}

// The simulator as the chain tests find it: U04 "Four" and U05 "Five" stored, and "Live" as
// its current image.
inline void storeFourAndFive(SimProcessor& sim) {
    sim.setPreset(4, editedImage(4, "Four"), true);
    sim.setPreset(5, editedImage(5, "Five"), true);
    sim.setCurrentImage(editedImage(11, "Live"));
}

inline bool sameBytes(const PresetImage& a, const PresetImage& b, int from, int to) {
    return std::equal(a.begin() + from, a.begin() + to, b.begin() + from);
}

// The simulator's log without level requests and the link's idle polls.
inline std::vector<Request> requests(const SimProcessor& sim, bool keepPolls = false) {
    std::vector<Request> out;
    for (const SimLogEntry& e : sim.log()) {
        if (!e.forUs || e.code == Mcs::MCS_GET_LEVELS || (!keepPolls && e.code == Mcs::MCS_POLL))
            continue;
        out.push_back({e.code, e.payload.size() > 0 ? e.payload[0] : -1,
                       e.payload.size() > 1 ? e.payload[1] : -1});
    }
    return out;
}

// The 132 frames of an opened preset file, in order (code, channel, band).
inline std::vector<Request> presetStreamOrder() {
    std::vector<Request> v;
    v.push_back({Mcs::PRESETNAME, -1, -1});
    v.push_back({Mcs::PRESETNAME, -1, -1});
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch) {
        v.push_back({Mcs::CHANNEL_NAME, ch, -1});
        if (ChannelLayout::isInput(ch)) {
            v.push_back({Mcs::GATE, ch, -1});
        } else {
            v.push_back({Mcs::MATRIX, ch, -1});
        }
        v.push_back({Mcs::HIGH_PASS, ch, -1});
        v.push_back({Mcs::LOW_PASS, ch, -1});
        if (!ChannelLayout::isInput(ch)) v.push_back({Mcs::COMP, ch, -1});
        v.push_back({Mcs::GAIN, ch, -1});
        v.push_back({Mcs::POLARITY, ch, -1});
        v.push_back({Mcs::DELAY, ch, -1});
        v.push_back({Mcs::MCS_LINK_MASK, ch, -1});
    }
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch)
        v.push_back({Mcs::MUTE, ch, -1});
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch)
        for (int b = 0; b < ChannelLayout::bandCount(ch); ++b)
            v.push_back({Mcs::PEQ, ch, b});
    return v;
}

// A whole-unit file as the editor writes it, with the given presets stored (slot number ->
// image; the image's byte 0 is set to the stored marker).
inline BSTM unitFileBytes(const std::map<int, PresetImage>& stored, const DeviceInfoBlock& info) {
    BSTM out(PresetFileTag, PresetFileTag + PresetFileTagSize);
    out.insert(out.end(), info.begin(), info.end());
    for (int n = 1; n <= UnitFile::Records; ++n) {
        if (auto it = stored.find(n); it != stored.end()) {
            out.push_back(std::uint8_t(n));
            PresetImage img = it->second;
            img[Preset::MarkerOffset] = UnitFile::StoredMarker;
            out.insert(out.end(), img.begin(), img.begin() + UnitFile::RecordImageBytes);
        } else {
            out.insert(out.end(), UnitFile::RecordImageBytes + 1, UnitFile::EmptyByte);
        }
        out.push_back(0x0D);
        out.push_back(0x0A);
    }
    return out;
}

// A preset file holding image bytes 2..599.
inline BSTM presetFileBytes(const PresetImage& img) {
    BSTM out(PresetFileTag, PresetFileTag + PresetFileTagSize);
    out.insert(out.end(), img.begin() + PresetFile::ImageOffset,
               img.begin() + PresetFile::ImageOffset + PresetFile::BodySize);
    out.push_back(0x0D);
    out.push_back(0x0A);
    return out;
}

inline bool writeFile(const QString& path, const BSTM& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) ==
           qint64(bytes.size());
}

inline BSTM readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray a = f.readAll();
    return BSTM(a.begin(), a.end());
}

// The whole-unit file at `path` holds, in the record of each of `presets`, the preset the
// simulator stores in that slot.
inline void expectRecordsHoldStoredPresets(const QString& path, const SimProcessor& sim,
                                           std::initializer_list<int> presets) {
    const BSTM file = readFile(path);
    ASSERT_EQ(file.size(), std::size_t(UnitFile::Size));
    for (int n : presets) {
        SCOPED_TRACE(n);
        const auto rec = file.begin() + UnitFile::RecordsOffset + UnitFile::RecordSize * (n - 1);
        EXPECT_EQ(rec[0], n);
        const PresetImage stored = sim.presetImage(n);
        EXPECT_TRUE(std::equal(stored.begin(), stored.begin() + 600, rec + 1))
            << "the record holds its own preset";
    }
}

// Hands a request frame straight to the simulator, as if a tool had sent it.
inline void poke(SimProcessor& sim, const LCmd& frame) {
    const BSTM wire = LCmd::BuildFrame(frame, 1);
    sim.handleFrame(wire);
}

} // namespace transfer
