#pragma once
#include <QString>

#include <cstdint>

// The traffic monitor's lines: a prefix ("NET W ", "NET R ", "UDP R ", ...) and bytes in
// hexadecimal.
namespace TrafficLine {
constexpr int UdpListedMax = 120; // bytes of a datagram a "UDP R " line lists at most

// The prefix, then every byte as two upper-case hexadecimal digits and a space.
QString format(const char* prefix, const std::uint8_t* bytes, int n);
// How many bytes of a received block a line lists: those whose index is below both n and
// byte 4 read as a signed byte plus 8 (the length of the frame the block starts with);
// all n when the block has no byte 4.
int framedCount(const std::uint8_t* bytes, int n);
} // namespace TrafficLine
