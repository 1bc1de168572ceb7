#include "app/TrafficLine.h"

#include <algorithm>

namespace TrafficLine {

namespace {
constexpr int LengthByte = 4;     // frame byte holding the payload length + 1
constexpr int FrameOverhead = 8;  // frame bytes besides those counted by the length byte
} // namespace

QString format(const char* prefix, const std::uint8_t* bytes, int n) {
    QString line = QString::fromLatin1(prefix);
    line.reserve(line.size() + 3 * std::max(n, 0));
    for (int i = 0; bytes && i < n; ++i) line += QString::asprintf("%02X ", unsigned(bytes[i]));
    return line;
}

int framedCount(const std::uint8_t* bytes, int n) {
    if (!bytes || n <= 0) return 0;
    if (n <= LengthByte) return n;
    const int framed = int(static_cast<std::int8_t>(bytes[LengthByte])) + FrameOverhead;
    return std::clamp(framed, 0, n);
}

} // namespace TrafficLine
