#pragma once
#include "device/Bstm.h"
#include "device/PresetBlock.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

// The editor's two file formats. A preset file (.prs) holds bytes 2..599 of one settings
// image; a unit file (.unt) holds the processor's information block and its 30 stored
// presets. Both start with the same 16-character tag. Everything here works on bytes; the
// only I/O is ReadFileBytes/WriteFileBytes, and every failure comes back as a FileResult.

constexpr char PresetFileTag[] = "***ZX417V010****"; // 16 characters, written without NUL
constexpr int PresetFileTagSize = 16;

namespace PresetFile {
constexpr int Size = 616;      // tag + body + CR LF
constexpr int BodyOffset = 16; // body = image bytes 2..599
constexpr int BodySize = 598;
constexpr int ImageOffset = 2;      // image offset of the body's first byte
constexpr int SerializedSize = 614; // tag + body, what SerializePreset returns
} // namespace PresetFile

namespace UnitFile {
constexpr int InfoOffset = 16;
constexpr int InfoSize = 19; // DeviceInfoBlock
constexpr int RecordsOffset = 35;
constexpr int RecordSize = 612;       // slot number, image bytes 0..608, CR LF
constexpr int RecordImageBytes = 609; // image bytes 0..608 at record offset 1
constexpr int Records = 30;
constexpr int Size = 18395;    // as written
constexpr int MinSize = 18335; // shorter files are refused; a short last record is zero-padded
constexpr std::uint8_t EmptyByte = 0x64;    // 'd': fills the 610 data bytes of an empty record
constexpr std::uint8_t StoredMarker = 0xFF; // record byte 1 (image byte 0) of a stored preset
} // namespace UnitFile

using PresetFileBody = std::array<std::uint8_t, PresetFile::BodySize>;
using DeviceInfoBlock = std::array<std::uint8_t, UnitFile::InfoSize>;
using UnitFileRecord = std::array<std::uint8_t, UnitFile::RecordSize>;

enum class FileError {
    None,
    CannotOpen,   // the file to read cannot be opened or read
    WrongSize,    // wrong length for its format
    WrongTag,     // the first 16 bytes are not PresetFileTag
    CannotCreate, // the file to write cannot be created
    WriteFailed,  // writing or closing failed (disk full, I/O error)
};

// Why the system refused a file (CannotOpen, CannotCreate, WriteFailed), in the kinds a
// message tells apart; the system's own words stay in FileResult::text.
enum class FileReason {
    None,
    NotFound,         // the file to read does not exist
    NoSpace,          // the disk (or the user's quota) is full
    PermissionDenied, // the user may not read or write it, or write in its folder
    ReadOnly,         // the file system is mounted read-only
    FolderMissing,    // the folder to write in does not exist
    Other,            // any other fault (an I/O error, a file-size limit ...)
};

// The reason kind of a system error number (errno) from reading or from writing a file.
FileReason ReadReasonOf(int error);
FileReason WriteReasonOf(int error);

struct FileResult {
    FileError error = FileError::None;
    std::string text; // empty on success, else a sentence naming the file and the fault
    FileReason reason = FileReason::None;
    std::size_t expectedSize = 0; // WrongSize: the format's length ...
    std::size_t actualSize = 0;   // ... and the file's
    bool ok() const { return error == FileError::None; }
};

// An opened unit file: the information block and the 30 records as they stand in the file.
struct UnitFileImage {
    DeviceInfoBlock info{};
    std::array<UnitFileRecord, UnitFile::Records> records{};

    // Record r (0..29) holds a stored preset when its byte 1, the preset's marker, is 0xFF.
    bool IsStored(int r) const { return records[r][1] == UnitFile::StoredMarker; }
    std::uint8_t SlotNumber(int r) const { return records[r][0]; }
    // Image bytes 0..608 of record r; a download sends bytes 0..599 in 12 blocks of 50.
    const std::uint8_t* PresetBytes(int r) const { return records[r].data() + 1; }
    int StoredCount() const;
};

// A preset file's bytes: exactly 616 and the tag. The settings are taken as they are: the
// processor itself may hold codes outside the editor's tables, and a file the editor wrote
// must open again; the views clamp or drop such codes where they use them. On success body
// holds file bytes 16..613; on failure body is untouched.
FileResult ParsePresetFile(std::span<const std::uint8_t> file, PresetFileBody& body);
FileResult ReadPresetFile(const std::string& path, PresetFileBody& body);

// A unit file's bytes: more than 18334 and the tag; the records are taken as they are (a
// download skips a stored record whose slot number is not 1..30). A short last record is
// zero-padded; records past the 30th are ignored. On failure out is untouched.
FileResult ParseUnitFile(std::span<const std::uint8_t> file, UnitFileImage& out);
FileResult ReadUnitFile(const std::string& path, UnitFileImage& out);

// The name a chosen preset-file name is saved under: a trailing ".prs" or ".PRS" is
// replaced by ".prs", anything else gets ".prs" appended.
std::string PresetFileName(const std::string& chosen);
// The name a chosen unit-file name is saved under: the last path component loses
// everything from its first '.', then ".unt" is appended.
std::string UnitFileName(const std::string& chosen);

// Reads at most limit bytes of the file at path into out. wholeSize, when given, gets the
// size of the whole file (for a file that is not a regular file, what was read).
FileResult ReadFileBytes(const std::string& path, std::size_t limit, BSTM& out,
                         std::size_t* wholeSize = nullptr);
// Writes bytes to the file at path, whole or not at all: they go to a new file beside it,
// which then replaces it. A failed create, write or replace is reported, and an existing
// file at path is left as it was.
FileResult WriteFileBytes(const std::string& path, std::span<const std::uint8_t> bytes);
