#pragma once
#include <cstdint>
#include <vector>

// The byte stream that frames, payloads and the send queue are made of.
using BSTM = std::vector<std::uint8_t>;
