/*
 * Builds the discovery datagram, derives a subnet's broadcast address, and places a reply's sender
 * in the sorted reply list.
 */
#include "device/links/NetDiscovery.h"

namespace NetDiscovery {

QByteArray requestDatagram() {
    return QByteArray(RequestText, RequestBytes);
}

QString broadcastFor(const QString& localIp) {
    const std::uint32_t v = valueOf(localIp);
    if (v == 0) return {};
    return dotted((v & 0x00FFFFFFu) | 0xFF000000u);
}

int insertPosition(const QStringList& list, const QString& sender) {
    if (list.contains(sender)) return -1;
    const std::uint32_t v = valueOf(sender);
    for (int i = 0; i < list.size(); ++i)
        if (valueOf(list[i]) >= v) return i;
    return int(list.size());
}

} // namespace NetDiscovery
