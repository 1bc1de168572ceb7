/*
 * Converts between dotted IPv4 text and one 32-bit value with the first octet in its lowest byte;
 * for four decimal octets, dotted gives back what valueOf read.
 */
#include "device/Ipv4Text.h"

#include <QByteArray>

#include <cstdio>

namespace Ipv4Text {

std::uint32_t valueOf(const QString& text) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    char tail = 0;
    const QByteArray latin = text.toLatin1();
    if (std::sscanf(latin.constData(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4 || a > 255 ||
        b > 255 || c > 255 || d > 255)
        return 0;
    return a | b << 8 | c << 16 | d << 24;
}

QString dotted(std::uint32_t v) {
    return QString::asprintf("%u.%u.%u.%u", v & 0xFF, v >> 8 & 0xFF, v >> 16 & 0xFF,
                             v >> 24 & 0xFF);
}

} // namespace Ipv4Text
