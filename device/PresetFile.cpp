#include "device/PresetFile.h"

#include <QFile>
#include <QSaveFile>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

FileResult fail(FileError error, std::string text) {
    return {error, std::move(text)};
}

bool hasTag(std::span<const std::uint8_t> file) {
    return file.size() >= std::size_t(PresetFileTagSize) &&
           std::memcmp(file.data(), PresetFileTag, PresetFileTagSize) == 0;
}

std::string systemError(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// Writes every byte to fd; false with errno set when a write fails.
bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += std::size_t(put);
    }
    return true;
}

std::string qtError(const char* what, const std::string& path, const QSaveFile& file) {
    return std::string(what) + " " + path + ": " + file.errorString().toStdString();
}

} // namespace

int UnitFileImage::StoredCount() const {
    int n = 0;
    for (int r = 0; r < UnitFile::Records; ++r)
        n += IsStored(r) ? 1 : 0;
    return n;
}

FileResult ParsePresetFile(std::span<const std::uint8_t> file, PresetFileBody& body) {
    if (file.size() != std::size_t(PresetFile::Size))
        return fail(FileError::WrongSize, "a preset file is " + std::to_string(PresetFile::Size) +
                                              " bytes, this one is " + std::to_string(file.size()));
    if (!hasTag(file)) return fail(FileError::WrongTag, "not a ZX417 preset file (wrong tag)");
    const auto candidate = file.subspan<PresetFile::BodyOffset, PresetFile::BodySize>();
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
    // The bytes go to a new file beside the target, which replaces the target only once it
    // is whole: a disk that fills or an I/O error half-way leaves the old file as it was.
    QSaveFile file(QFile::decodeName(path.c_str()));
    if (!file.open(QIODevice::WriteOnly))
        return fail(FileError::CannotCreate, qtError("cannot create", path, file));
    // Written with write(2) on the new file's descriptor: QFileDevice takes a write that
    // stops part-way (the disk filled) as done and keeps no reason for it.
    if (!writeAll(file.handle(), bytes))
        return fail(FileError::WriteFailed, systemError("cannot write", path));
    // An uncommitted QSaveFile removes its new file, so a failed replace changes nothing.
    if (!file.commit()) return fail(FileError::WriteFailed, qtError("cannot write", path, file));
    return {};
}
