/*
 * Converts between QString and GBK bytes through iconv; each conversion call opens its own
 * descriptor, so no conversion state is shared between calls. convert() walks the input, grows the
 * output on E2BIG, and on a bad character writes '?' and skips input; when iconv cannot be opened,
 * callers keep only ASCII. The editing helpers remove whole characters and carry the caret through
 * each removal, fitToBytes measuring each character by its GBK length. The fixed-width name
 * builders cut at a GBK character boundary and pad to the field size, and nameFromBytes reads such
 * a field back up to its first NUL.
 */
#include "platform/TextCodec.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <vector>

namespace TextCodec {

namespace {

constexpr const char* CodePage = "GBK";
constexpr char Unencodable = '?';

// One iconv descriptor for the length of a conversion.
class Iconv {
public:
    // iconv_open gives (iconv_t)-1 for an unknown pair; ok() tests for it and the destructor
    // closes only a real descriptor.
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// Length of the UTF-8 sequence that starts with lead (1 for a stray continuation byte).
std::size_t utf8Length(unsigned char lead) {
    // A lead of 0xE4, for example, gives 3, so one unencodable three-byte character yields one '?'
    // and skips all three bytes.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

bool isGbkLead(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}

// Converts in to out with cd; on a character the target cannot take, or a sequence the
// source does not form, writes '?' and skips skip(first byte) input bytes.
template <typename Skip> std::string convert(iconv_t cd, std::string_view in, Skip skip) {
    std::string out;
    // Four output bytes per input byte plus some slack is a first guess; E2BIG doubles it.
    out.resize(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1)) break;
        const int error = errno;
        if (error == E2BIG) {
            // The offset is kept across the resize because resizing may move the buffer, which
            // invalidates dst.
            const std::size_t used = out.size() - dstLeft;
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = out.size() - used;
            continue;
        }
        // The '?' needs one byte even when iconv filled the buffer exactly before it reached the
        // bad input.
        if (dstLeft == 0) {
            const std::size_t used = out.size();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = out.size() - used;
        }
        *dst++ = Unencodable;
        --dstLeft;
        if (error != EILSEQ) break; // EINVAL: incomplete sequence at the end
        // The min keeps the skip inside the input when a lead claims more bytes than remain.
        const std::size_t n = std::min(srcLeft, skip(static_cast<unsigned char>(*src)));
        src += n;
        srcLeft -= n;
        iconv(cd, nullptr, nullptr, nullptr, nullptr); // back to the initial state
    }
    // Trims the unused tail of the buffer.
    out.resize(out.size() - dstLeft);
    return out;
}

} // namespace

std::string WideToAnsi(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const std::string_view in(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    Iconv cd(CodePage, "UTF-8");
    if (!cd.ok()) {
        // No converter: keep ASCII, mark everything else.
        std::string out;
        // One '?' per code point, so a surrogate pair gives a single '?', as the iconv path does.
        for (char32_t c : text.toStdU32String())
            out += c < 0x80 ? char(c) : Unencodable;
        return out;
    }
    return convert(cd.get(), in, utf8Length);
}

QString AnsiToWide(std::string_view bytes) {
    Iconv cd("UTF-8", CodePage);
    if (!cd.ok()) {
        QString out;
        for (char b : bytes)
            out += static_cast<unsigned char>(b) < 0x80 ? QChar(b) : QChar(Unencodable);
        return out;
    }
    // Skipping one byte after a bad sequence resumes at the next byte, which may start a valid
    // character.
    const std::string utf8 = convert(cd.get(), bytes, [](unsigned char) { return std::size_t(1); });
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::size_t gbkCutLength(std::string_view bytes, std::size_t maxBytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t n =
            isGbkLead(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size() ? 2 : 1;
        if (i + n > maxBytes) break;
        i += n;
    }
    return i;
}

namespace {

// Whether cd converts the UTF-8 character ch (one code point) without a substitute.
bool encodes(iconv_t cd, const QByteArray& ch) {
    char out[16];
    char* src = const_cast<char*>(ch.constData());
    std::size_t srcLeft = std::size_t(ch.size());
    char* dst = out;
    std::size_t dstLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr); // the initial state
    // Success needs the whole character consumed; iconv stopping with input left also counts as
    // unencodable.
    return iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1) &&
           srcLeft == 0;
}

} // namespace

FittedText dropUnencodable(const QString& text, qsizetype cursor) {
    // A caret outside 0 to the text's length is clamped, so -3 acts as 0.
    cursor = std::clamp<qsizetype>(cursor, 0, text.size());
    Iconv cd(CodePage, "UTF-8");
    FittedText out;
    for (qsizetype i = 0; i < text.size();) {
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const qsizetype n = pair ? 2 : 1;
        const QString ch = text.mid(i, n);
        // A lone half of a pair is no character (its UTF-8 would be a substitute): it goes.
        bool keep = false;
        if (pair || !ch[0].isSurrogate())
            keep = cd.ok() ? encodes(cd.get(), ch.toUtf8()) : ch[0].unicode() < 0x80;
        if (keep) {
            out.text += ch;
            // Only removals before the caret shift it: with 5 units, caret 3 and the unit at 1
            // removed, the kept units at 0 and 2 give a caret of 2.
            if (i < cursor) out.cursor += n;
        }
        i += n;
    }
    return out;
}

FittedText dropControls(const QString& text, qsizetype cursor) {
    cursor = std::clamp<qsizetype>(cursor, 0, text.size());
    FittedText out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        const bool control = ch.category() == QChar::Other_Control ||
                             ch.category() == QChar::Separator_Line ||
                             ch.category() == QChar::Separator_Paragraph;
        if (control) continue; // a control character is one unit: never half of a pair
        out.text += ch;
        if (i < cursor) ++out.cursor;
    }
    return out;
}

FittedText fitToBytes(const QString& text, qsizetype cursor, std::size_t maxBytes) {
    cursor = std::clamp<qsizetype>(cursor, 0, text.size());
    std::size_t total = WideToAnsi(text).size();
    // The whole text already fits: it comes back unchanged with the clamped caret.
    if (total <= maxBytes) return {text, cursor};
    // Each character (code point, so a surrogate pair stays whole) with its GBK length.
    struct Char {
        qsizetype at, length;
        std::size_t bytes;
    };
    std::vector<Char> chars;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        // Each character is converted alone to get its byte count.
        chars.push_back({i, n, WideToAnsi(text.mid(i, n)).size()});
        i += n;
    }
    std::vector<bool> keep(chars.size(), true);
    // Before the caret, the latest first; then from the end.
    std::size_t firstAfter = 0;
    // firstAfter becomes the index of the first character at or after the caret.
    while (firstAfter < chars.size() && chars[firstAfter].at < cursor)
        ++firstAfter;
    // Example: "abcdef", caret 3, one byte each, maxBytes 4: c and then b go, total 4, giving
    // "adef" with caret 1.
    for (std::size_t k = firstAfter; k-- > 0 && total > maxBytes;) {
        keep[k] = false;
        total -= chars[k].bytes;
    }
    // Removal starts from the end only after everything before the caret is gone.
    for (std::size_t k = chars.size(); k-- > firstAfter && total > maxBytes;) {
        keep[k] = false;
        total -= chars[k].bytes;
    }
    FittedText out;
    for (std::size_t k = 0; k < chars.size(); ++k) {
        if (!keep[k]) continue;
        out.text += text.mid(chars[k].at, chars[k].length);
        if (chars[k].at < cursor) out.cursor += chars[k].length;
    }
    return out;
}

std::string fixedWidthBytes(const QString& text, std::size_t width, char pad) {
    std::string bytes = WideToAnsi(text);
    // Cutting at a GBK boundary first means padding never follows half of a double-byte character.
    bytes.resize(gbkCutLength(bytes, width));
    bytes.resize(width, pad);
    return bytes;
}

namespace {

template <std::size_t N> std::array<std::uint8_t, N> toArray(const std::string& s) {
    std::array<std::uint8_t, N> a{};
    // fixedWidthBytes returns exactly N bytes here, so copy_n stays in range.
    std::copy_n(s.begin(), N, a.begin());
    return a;
}

} // namespace

std::array<std::uint8_t, ChannelNameSize> channelNameBytes(const QString& text) {
    return toArray<ChannelNameSize>(fixedWidthBytes(text, ChannelNameSize, '\0'));
}

std::array<std::uint8_t, PresetNameSize> presetNameBytes(const QString& text) {
    return toArray<PresetNameSize>(fixedWidthBytes(text, PresetNameSize, ' '));
}

std::optional<std::array<std::uint8_t, PasswordSize>> passwordBytes(const QString& text) {
    // Length is counted in UTF-16 units; any unit outside printable ASCII fails below.
    if (text.size() != static_cast<qsizetype>(PasswordSize)) return std::nullopt;
    std::array<std::uint8_t, PasswordSize> out{};
    for (std::size_t i = 0; i < PasswordSize; ++i) {
        char16_t c = text[static_cast<qsizetype>(i)].unicode();
        if (c < 0x20 || c > 0x7E) return std::nullopt;
        // Only a to z are upper-cased; other printable characters pass through.
        if (c >= 'a' && c <= 'z') c = char16_t(c - 'a' + 'A');
        out[i] = static_cast<std::uint8_t>(c);
    }
    return out;
}

QString nameFromBytes(std::span<const std::uint8_t> bytes) {
    // Without a NUL, find returns the end and every byte is decoded, as for a full 8-byte channel
    // name.
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    const std::size_t n = static_cast<std::size_t>(end - bytes.begin());
    return AnsiToWide(std::string_view(reinterpret_cast<const char*>(bytes.data()), n));
}

} // namespace TextCodec
