#include "device/PresetFile.h"

#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

FileResult fail(FileError error, std::string text, FileReason reason = FileReason::None) {
    return {error, std::move(text), reason, 0, 0};
}

FileResult wrongSize(std::size_t expected, std::size_t actual, std::string text) {
    return {FileError::WrongSize, std::move(text), FileReason::None, expected, actual};
}

// Why a new file could not be made or put in place at path: QSaveFile keeps no errno of
// its own (it refuses a read-only existing file before any call), so the folder and the
// file are asked; what they do not explain is taken from err.
FileReason createReason(const std::string& path, int err) {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    if (::access(folder.c_str(), F_OK) != 0) return FileReason::FolderMissing;
    if (::access(folder.c_str(), W_OK) != 0) return WriteReasonOf(errno);
    if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0)
        return WriteReasonOf(errno);
    return WriteReasonOf(err);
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

FileReason ReadReasonOf(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return FileReason::NotFound;
    case EACCES:
    case EPERM:
        return FileReason::PermissionDenied;
    default:
        return FileReason::Other;
    }
}

FileReason WriteReasonOf(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return FileReason::NoSpace;
    case EACCES:
    case EPERM:
        return FileReason::PermissionDenied;
    case EROFS:
        return FileReason::ReadOnly;
    case ENOENT:
    case ENOTDIR:
        return FileReason::FolderMissing;
    default:
        return FileReason::Other;
    }
}

FileResult ParsePresetFile(std::span<const std::uint8_t> file, PresetFileBody& body) {
    if (file.size() != std::size_t(PresetFile::Size))
        return wrongSize(PresetFile::Size, file.size(),
                         "a preset file is " + std::to_string(PresetFile::Size) +
                             " bytes, this one is " + std::to_string(file.size()));
    if (!hasTag(file)) return fail(FileError::WrongTag, "not a ZX417 preset file (wrong tag)");
    const auto candidate = file.subspan<PresetFile::BodyOffset, PresetFile::BodySize>();
    std::copy(candidate.begin(), candidate.end(), body.begin());
    return {};
}

FileResult ReadPresetFile(const std::string& path, PresetFileBody& body) {
    BSTM bytes;
    std::size_t wholeSize = 0;
    // One byte more than the format so that a longer file shows up as the wrong size; its
    // message gives the size of the whole file, not what was read of it.
    if (FileResult r = ReadFileBytes(path, PresetFile::Size + 1, bytes, &wholeSize); !r.ok())
        return r;
    if (bytes.size() > std::size_t(PresetFile::Size))
        return wrongSize(PresetFile::Size, wholeSize,
                         "a preset file is " + std::to_string(PresetFile::Size) +
                             " bytes, this one is " + std::to_string(wholeSize));
    return ParsePresetFile(bytes, body);
}

FileResult ParseUnitFile(std::span<const std::uint8_t> file, UnitFileImage& out) {
    if (file.size() < std::size_t(UnitFile::MinSize))
        return wrongSize(UnitFile::Size, file.size(),
                         "a unit file is " + std::to_string(UnitFile::Size) +
                             " bytes, this one is only " + std::to_string(file.size()));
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

FileResult ReadFileBytes(const std::string& path, std::size_t limit, BSTM& out,
                         std::size_t* wholeSize) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        const FileReason reason = ReadReasonOf(errno);
        return fail(FileError::CannotOpen, systemError("cannot open", path), reason);
    }
    BSTM bytes(limit);
    const std::size_t got = std::fread(bytes.data(), 1, limit, f);
    const bool failed = std::ferror(f) != 0;
    const int readError = errno;
    struct stat info {};
    const bool sized = ::fstat(::fileno(f), &info) == 0 && S_ISREG(info.st_mode);
    std::fclose(f);
    errno = readError;
    if (failed)
        return fail(FileError::CannotOpen, systemError("cannot read", path),
                    ReadReasonOf(readError));
    bytes.resize(got);
    out = std::move(bytes);
    if (wholeSize) *wholeSize = sized ? std::max(std::size_t(info.st_size), got) : got;
    return {};
}

FileResult WriteFileBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
    // The bytes go to a new file beside the target, which replaces the target only once it
    // is whole: a disk that fills or an I/O error half-way leaves the old file as it was.
    QSaveFile file(QFile::decodeName(path.c_str()));
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        const int err = errno;
        return fail(FileError::CannotCreate, qtError("cannot create", path, file),
                    createReason(path, err));
    }
    // Written with write(2) on the new file's descriptor: QFileDevice takes a write that
    // stops part-way (the disk filled) as done and keeps no reason for it.
    if (!writeAll(file.handle(), bytes)) {
        const int err = errno;
        return fail(FileError::WriteFailed, systemError("cannot write", path), WriteReasonOf(err));
    }
    // An uncommitted QSaveFile removes its new file, so a failed replace changes nothing.
    errno = 0;
    if (!file.commit()) {
        const int err = errno;
        return fail(FileError::WriteFailed, qtError("cannot write", path, file),
                    createReason(path, err));
    }
    return {};
}
