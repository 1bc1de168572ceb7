#pragma once
#include <QString>

#include <cstdint>

enum class LinkMedium;
enum class LinkTraffic;

// The traffic monitor's lines: a prefix ("NET W ", "NET R ", "UDP R ", ...) and bytes in
// hexadecimal.
namespace TrafficLine {
constexpr int UdpListedMax = 120;         // bytes of a datagram a "UDP R " line lists at most
constexpr const char* MaskedByte = "** "; // a password byte as a line shows it

// The prefix, then every byte as two upper-case hexadecimal digits and a space.
QString format(const char* prefix, const std::uint8_t* bytes, int n);
// As format, for a frame the editor writes: the four password characters of the panel-lock
// frames (code 45 after its kind byte, code 47) and the frame's checksum, from which they
// could be worked out, are shown as "** ". head is the whole text before the frame's bytes.
QString formatWritten(const QString& head, const std::uint8_t* frame, int n);
// Whether byte index of a written frame is one formatWritten masks.
bool isMaskedByte(const std::uint8_t* frame, int n, int index);
// How many bytes of a received block a line lists: those whose index is below both n and
// byte 4 read as a signed byte plus 8 (the length of the frame the block starts with);
// all n when the block has no byte 4.
int framedCount(const std::uint8_t* bytes, int n);
// The line for bytes a link of that medium wrote or read: "COM W ", "COM R ", "USB W " and
// "USB R " (each with its report ID), "NET W ", "NET R " (only the bytes framedCount lists),
// "NET RW ". Written and rewritten frames go through formatWritten.
QString linkLine(LinkMedium medium, LinkTraffic traffic, const std::uint8_t* bytes, int n);
} // namespace TrafficLine
