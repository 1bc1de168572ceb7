#pragma once
// Bytes as upper-case hex pairs separated by blanks ("10 02 00 01"), for golden frames, in
// both directions.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

// Bytes -> "10 02 00 01".
inline std::string hexFromBytes(std::span<const std::uint8_t> bytes) {
    std::string s;
    char buf[4];
    for (std::uint8_t v : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", v);
        s += buf;
    }
    if (!s.empty()) s.pop_back();
    return s;
}

// "10 02 00 01" -> bytes; blanks between pairs are optional.
inline std::vector<std::uint8_t> bytesFromHex(const std::string& text) {
    std::vector<std::uint8_t> out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(std::uint8_t(std::stoul(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}
