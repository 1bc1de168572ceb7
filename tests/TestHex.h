#pragma once
// Bytes as upper-case hex pairs separated by blanks ("10 02 00 01"), for golden frames.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

inline std::string HexBytes(std::span<const std::uint8_t> bytes) {
    std::string s;
    char buf[4];
    for (std::uint8_t v : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", v);
        s += buf;
    }
    if (!s.empty()) s.pop_back();
    return s;
}
