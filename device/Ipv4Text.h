#pragma once
#include <QString>

#include <cstdint>

// An IPv4 address as the editor holds it (one value, its first octet in the lowest byte, as
// the processor's discovery reply carries it) and as a person reads it.
namespace Ipv4Text {
// "%d.%d.%d.%d" of an address held with its first octet in the lowest byte.
QString dotted(std::uint32_t value);
// The value of a dotted address (first octet in the lowest byte); 0 when malformed.
std::uint32_t valueOf(const QString& dotted);
} // namespace Ipv4Text
