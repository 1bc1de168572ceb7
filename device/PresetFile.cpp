#include "device/PresetFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int MaxBandGain = 240;     // gain code
constexpr int MaxFreq = 300;         // frequency code
constexpr int MaxQ = 100;            // Q code
constexpr int MaxBandType = 6;       // Allpass 2
constexpr int MaxCrossoverType = 20; // last entry of the crossover type list

FileResult fail(FileError error, std::string text) {
    return {error, std::move(text)};
}

std::string channelLabel(int ch) {
    char buf[16];
    if (Preset::IsInput(ch))
        std::snprintf(buf, sizeof buf, "In%c", 'A' + ch);
    else
        std::snprintf(buf, sizeof buf, "Out%d", ch - 1);
    return buf;
}

FileResult codeFault(int ch, const std::string& what, int value, int max) {
    return fail(FileError::CodeOutOfRange, channelLabel(ch) + ": " + what + " " +
                                               std::to_string(value) + " is above " +
                                               std::to_string(max));
}

bool hasTag(std::span<const std::uint8_t> file) {
    return file.size() >= std::size_t(PresetFileTagSize) &&
           std::memcmp(file.data(), PresetFileTag, PresetFileTagSize) == 0;
}

std::string systemError(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

} // namespace

int UnitFileImage::StoredCount() const {
    int n = 0;
    for (int r = 0; r < UnitFile::Records; ++r)
        n += IsStored(r) ? 1 : 0;
    return n;
}

FileResult CheckPresetCodes(std::span<const std::uint8_t, PresetFile::BodySize> body) {
    // The body starts at image byte 2, so image offset o is body[o - 2].
    const std::uint8_t* base = body.data() - PresetFile::ImageOffset;
    for (int ch = 0; ch < Preset::Channels; ++ch) {
        for (int b = 0; b < Preset::BandCount(ch); ++b) {
            const PeqBandRecord r = ReadBand(base + Preset::BandOffset(ch, b));
            const std::string band = "band " + std::to_string(b + 1);
            if (r.gain > MaxBandGain)
                return codeFault(ch, band + " gain code", r.gain, MaxBandGain);
            if (r.freq > MaxFreq) return codeFault(ch, band + " frequency code", r.freq, MaxFreq);
            if (r.q > MaxQ) return codeFault(ch, band + " Q code", r.q, MaxQ);
            if (r.type > MaxBandType) return codeFault(ch, band + " type", r.type, MaxBandType);
        }
        const CrossoverRecord x = ReadCrossover(base + Preset::CrossoverOffset(ch));
        if (x.hpFreq > MaxFreq) return codeFault(ch, "high-pass frequency code", x.hpFreq, MaxFreq);
        if (x.lpFreq > MaxFreq) return codeFault(ch, "low-pass frequency code", x.lpFreq, MaxFreq);
        if (x.hpType > MaxCrossoverType)
            return codeFault(ch, "high-pass type", x.hpType, MaxCrossoverType);
        if (x.lpType > MaxCrossoverType)
            return codeFault(ch, "low-pass type", x.lpType, MaxCrossoverType);
    }
    return {};
}

FileResult ParsePresetFile(std::span<const std::uint8_t> file, PresetFileBody& body) {
    if (file.size() != std::size_t(PresetFile::Size))
        return fail(FileError::WrongSize, "a preset file is " + std::to_string(PresetFile::Size) +
                                              " bytes, this one is " + std::to_string(file.size()));
    if (!hasTag(file)) return fail(FileError::WrongTag, "not a ZX417 preset file (wrong tag)");
    const auto candidate = file.subspan<PresetFile::BodyOffset, PresetFile::BodySize>();
    if (FileResult r = CheckPresetCodes(candidate); !r.ok()) return r;
    std::copy(candidate.begin(), candidate.end(), body.begin());
    return {};
}

FileResult ReadPresetFile(const std::string& path, PresetFileBody& body) {
    BSTM bytes;
    // One byte more than the format so that a longer file shows up as the wrong size.
    if (FileResult r = ReadFileBytes(path, PresetFile::Size + 1, bytes); !r.ok()) return r;
    return ParsePresetFile(bytes, body);
}

FileResult ParseUnitFile(std::span<const std::uint8_t> file, UnitFileImage& out) {
    if (file.size() < std::size_t(UnitFile::MinSize))
        return fail(FileError::WrongSize, "a unit file is " + std::to_string(UnitFile::Size) +
                                              " bytes, this one is only " +
                                              std::to_string(file.size()));
    if (!hasTag(file)) return fail(FileError::WrongTag, "not a ZX417 unit file (wrong tag)");

    UnitFileImage img;
    std::copy_n(file.begin() + UnitFile::InfoOffset, UnitFile::InfoSize, img.info.begin());
    for (int r = 0; r < UnitFile::Records; ++r) {
        const std::size_t start = UnitFile::RecordsOffset + std::size_t(UnitFile::RecordSize) * r;
        const std::size_t have = std::min<std::size_t>(UnitFile::RecordSize, file.size() - start);
        std::copy_n(file.begin() + start, have, img.records[r].begin()); // the rest stays zero
        if (!img.IsStored(r)) continue;
        // A download sends image bytes 0..599 of a stored record; zeros standing in for
        // missing bytes would reach the processor as settings.
        if (have < std::size_t(1 + UnitFile::SentImageBytes))
            return fail(FileError::WrongSize, "record " + std::to_string(r + 1) +
                                                  " holds a stored preset but is cut short");
        const int slot = img.SlotNumber(r);
        if (slot < 1 || slot > UnitFile::Records)
            return fail(FileError::SlotOutOfRange, "record " + std::to_string(r + 1) +
                                                       " names preset " + std::to_string(slot));
        const std::span<const std::uint8_t, PresetFile::BodySize> body(
            img.PresetBytes(r) + PresetFile::ImageOffset, PresetFile::BodySize);
        if (FileResult res = CheckPresetCodes(body); !res.ok()) {
            res.text = "record " + std::to_string(r + 1) + ", " + res.text;
            return res;
        }
    }
    out = img;
    return {};
}

FileResult ReadUnitFile(const std::string& path, UnitFileImage& out) {
    BSTM bytes;
    // Only 30 records are read; anything past them is never looked at.
    if (FileResult r = ReadFileBytes(path, UnitFile::Size, bytes); !r.ok()) return r;
    return ParseUnitFile(bytes, out);
}

std::string PresetFileName(const std::string& chosen) {
    constexpr std::size_t extLen = 4;
    if (chosen.size() >= extLen) {
        const std::string tail = chosen.substr(chosen.size() - extLen);
        if (tail == ".prs" || tail == ".PRS")
            return chosen.substr(0, chosen.size() - extLen) + ".prs";
    }
    return chosen + ".prs";
}

std::string UnitFileName(const std::string& chosen) {
    const std::size_t slash = chosen.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = chosen.find('.', nameStart);
    return chosen.substr(0, dot) + ".unt";
}

FileResult ReadFileBytes(const std::string& path, std::size_t limit, BSTM& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return fail(FileError::CannotOpen, systemError("cannot open", path));
    BSTM bytes(limit);
    const std::size_t got = std::fread(bytes.data(), 1, limit, f);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return fail(FileError::CannotOpen, systemError("cannot read", path));
    bytes.resize(got);
    out = std::move(bytes);
    return {};
}

FileResult WriteFileBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return fail(FileError::CannotCreate, systemError("cannot create", path));
    const std::size_t put = std::fwrite(bytes.data(), 1, bytes.size(), f);
    const bool writeFailed = put != bytes.size() || std::fflush(f) != 0;
    const int writeErrno = errno;
    const bool closeFailed = std::fclose(f) != 0;
    if (writeFailed || closeFailed) {
        if (writeFailed) errno = writeErrno;
        return fail(FileError::WriteFailed, systemError("cannot write", path));
    }
    return {};
}
