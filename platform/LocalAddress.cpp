/*
 * Picks the local IPv4 address from interface data and a host lookup that is called only when
 * needed, falling back to the loopback address.
 */
#include "platform/LocalAddress.h"

#include <QHostAddress>

namespace {
constexpr const char* FallbackAddress = "127.0.0.1";

bool isIpv4(const QString& text) {
    QHostAddress a;
    return a.setAddress(text) && a.protocol() == QAbstractSocket::IPv4Protocol;
}

bool isLoopback(const QString& text) {
    return QHostAddress(text).isLoopback();
}
} // namespace

QString chooseLocalAddress(const std::vector<InterfaceAddress>& interfaces,
                           const std::function<std::vector<QString>()>& hostAddresses) {
    for (const InterfaceAddress& a : interfaces)
        if (a.up && !a.loopback && isIpv4(a.address) && !isLoopback(a.address)) return a.address;
    if (hostAddresses)
        for (const QString& a : hostAddresses())
            if (isIpv4(a)) return a;
    return FallbackAddress;
}
