#pragma once
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Text for the processor and for file names is "ANSI" text in one fixed code page, GBK:
// ASCII-compatible, one byte below 0x80, two bytes (lead 0x81..0xFE) for Chinese text.
// Conversions go through glibc iconv. A character GBK cannot encode becomes '?'; a byte
// sequence that is not GBK decodes to '?'. Nothing here depends on the process locale.
namespace TextCodec {

constexpr std::size_t ChannelNameSize = 8; // bytes, NUL-padded, no terminator when full
constexpr std::size_t PresetNameSize = 14; // bytes, blank-padded, no terminator
constexpr std::size_t PasswordSize = 4;    // printable ASCII characters, upper case

// Text as GBK bytes; unencodable characters (one per code point) become '?'.
std::string WideToAnsi(const QString& text);
// GBK bytes as text; bytes that do not form a GBK character become '?'.
QString AnsiToWide(std::string_view bytes);

// Length of the longest prefix of GBK bytes that is at most maxBytes long and does not
// end inside a double-byte character.
std::size_t gbkCutLength(std::string_view bytes, std::size_t maxBytes);

// Text fitted to a name the processor keeps in a fixed number of bytes, with its caret.
struct FittedText {
    QString text;
    qsizetype cursor = 0;
    bool operator==(const FittedText&) const = default;
};

// text without the characters GBK cannot encode, each removed whole (a surrogate pair both
// halves, a lone half alone); cursor (0 to text's length) moves with what is removed before it.
// Text that GBK encodes whole comes back as it is.
FittedText dropUnencodable(const QString& text, qsizetype cursor);

// text without control characters: line breaks, tabs and the other C0 and C1 codes, DEL, and
// the line and paragraph separators. A name holds none of them: the processor would store a line
// break that splits the name wherever it is shown. cursor moves as for dropUnencodable.
FittedText dropControls(const QString& text, qsizetype cursor);

// text with whole characters removed until its GBK form is at most maxBytes long: first those
// just before cursor (what was last typed or pasted there), then from the end. cursor (0 to
// text's length) moves with what is removed before it. Text that fits comes back as it is.
FittedText fitToBytes(const QString& text, qsizetype cursor, std::size_t maxBytes);

// text in GBK, cut to at most width bytes at a character boundary, padded with pad to
// exactly width bytes.
std::string fixedWidthBytes(const QString& text, std::size_t width, char pad);

// A channel name as the processor stores it: 8 bytes, NUL-padded.
std::array<std::uint8_t, ChannelNameSize> channelNameBytes(const QString& text);
// A preset name as the processor stores it: 14 bytes, blank-padded.
std::array<std::uint8_t, PresetNameSize> presetNameBytes(const QString& text);
// A panel-lock password: the text with ASCII letters upper-cased; nullopt unless it is
// exactly 4 printable ASCII characters (0x20..0x7E).
std::optional<std::array<std::uint8_t, PasswordSize>> passwordBytes(const QString& text);

// A fixed-width name from the model or the processor shown as text: its bytes up to the
// first NUL (all of them when there is none), decoded from GBK.
QString nameFromBytes(std::span<const std::uint8_t> bytes);

} // namespace TextCodec
