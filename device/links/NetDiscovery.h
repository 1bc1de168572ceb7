#pragma once
#include "device/Ipv4Text.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

// The Ethernet side's fixed values and the rules of the discovery broadcast and its reply
// list, free of any socket or window.
namespace NetDiscovery {
constexpr std::uint16_t DevicePort = 9761; // TCP port of the processor
constexpr std::uint16_t DiscoveryPort =
    30303; // UDP port the processors' announce service listens on
constexpr const char* RequestText =
    "Discovery: Who is out there?"; // 28 characters, sent with a NUL
constexpr int RequestBytes = 29;    // the text and its NUL

// The 29-byte discovery datagram.
QByteArray requestDatagram();
// "a.b.c.255" for the local address "a.b.c.d"; empty when the text is not an IPv4 address.
QString broadcastFor(const QString& localIp);
// The address as text and back (device/Ipv4Text.h), which the reply list is kept by.
using Ipv4Text::dotted;
using Ipv4Text::valueOf;
// Where a reply from sender belongs in a list kept in ascending order of valueOf (compared
// as unsigned numbers, so the last octet weighs most): the index of the first item whose
// value is not below the sender's, or the list's size; -1 when the sender is listed already.
int insertPosition(const QStringList& list, const QString& sender);
} // namespace NetDiscovery
