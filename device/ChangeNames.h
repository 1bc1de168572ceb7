#pragma once
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// What a frame to the processor changes, in words a user recognises ("Out1 gain",
// "InA EQ band 3", "preset U05 store"). When a link ends with frames it could not confirm,
// the link-end report lists them by these names.
namespace ChangeNames {

// A name as a language-table key and the fill-ins of its text.
struct Name {
    const char* key = nullptr; // SID_CHANGE_*; its text holds %1 and %2 where it uses them
    QString arg1;              // the channel ("Out1") or the preset ("U05")
    QString arg2;              // the band number from 1, or the channel copied from
    bool operator==(const Name& other) const {
        return std::string_view(key ? key : "") == std::string_view(other.key ? other.key : "") &&
               arg1 == other.arg1 && arg2 == other.arg2;
    }
};

// Names a wire frame (PC to processor) by its code and addressing bytes. Nothing for a frame
// that changes nothing on the processor (the handshake, polls, level requests, reads) or is
// too short to carry the bytes its name needs.
std::optional<Name> of(std::span<const std::uint8_t> frame);

// Operations no single frame names: reading every stored preset into a unit file; an opened
// preset file streamed to the processor, and an opened unit file written to its stored
// presets, named by the file's name (no folder); the link groups set in the link selection
// window (Link -> Set), its masks and copies as one.
Name unitUpload();
Name presetFile(const QString& fileName);
Name unitFileDownload(const QString& fileName);
Name linkSelection();

} // namespace ChangeNames
