#pragma once
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// What the ID/IP dialog makes of the digits typed into its boxes. The boxes take at most
// three digits but may be left empty; an empty (or unreadable) box takes back the value the
// editor holds, as refused text does elsewhere, so nothing half-typed is ever applied.
namespace NetworkSetupRules {
constexpr int OctetMax = 255; // an address box shows at most this
constexpr int OctetModulus = 256;
constexpr int IdMin = 1;   // device ID accepted by the dialog, 1..250
constexpr int IdMax = 250; // (the link itself takes up to 254)

// The text an address box shows once left or confirmed: 256 or more becomes "255"; an
// empty box shows `current`, the octet the device address holds.
QString clampOctetText(const QString& text, int current);
// The text the ID box shows once left or confirmed: above 250 becomes "250", 0 becomes
// "1"; an empty box shows `current`.
QString clampIdText(const QString& text, int current);
// The ID to apply; nullopt when the box is empty or the number is outside 1..250.
std::optional<int> typedId(const QString& text);
// The address to apply, first box in the lowest byte: each box modulo 256; an empty box
// keeps its octet of `current`.
std::uint32_t typedAddress(const std::array<QString, 4>& boxes, std::uint32_t current);
// The octet `index` (0 = first) of an address held with its first octet in the lowest byte.
int octetOf(std::uint32_t address, int index);
} // namespace NetworkSetupRules
