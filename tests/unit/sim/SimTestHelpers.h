#pragma once
#include "tests/TestHex.h"
// Helpers shared by the simulator tests: frames in, parsed replies out.
#include "device/LCmd.h"
#include "device/McsCommands.h"
#include "tests/sim/SimFrameSplitter.h"
#include "tests/sim/SimProcessor.h"

#include <cstdio>
#include <string>
#include <vector>

namespace simtest {

inline BSTM frameOf(const LCmd& c) {
    return LCmd::BuildFrame(c, 1);
}

inline CM_MCS_CMD cmd(std::uint8_t code) {
    return CM_MCS_CMD(SimProcessor::DefaultUnitId, code);
}
inline CM_MCS_CMD cmd(std::uint8_t code, std::uint8_t b1) {
    return CM_MCS_CMD(SimProcessor::DefaultUnitId, code, b1);
}
inline CM_MCS_CMD cmd(std::uint8_t code, std::uint8_t b1, std::uint8_t b2) {
    return CM_MCS_CMD(SimProcessor::DefaultUnitId, code, b1, b2);
}

// Every reply frame the processor writes for one request, parsed as the editor parses them.
inline std::vector<LCmd> ask(SimProcessor& p, const LCmd& request) {
    std::vector<LCmd> out;
    SimFrameSplitter s;
    for (const SimOutput& o : p.handleFrame(frameOf(request)))
        for (const BSTM& f : s.push(o.bytes))
            out.emplace_back(f, 1);
    return out;
}

// The payload of reply 36 for every block 0..12, put back together by the packet rule:
// data byte j of block k is image byte 50k + j - 1.
template <typename ReadBlock> BSTM reassembleParameters(ReadBlock readBlock) {
    BSTM packets(SimProcessor::ParameterBlocks * SimProcessor::BlockSize, 0xEE);
    for (int k = 0; k < SimProcessor::ParameterBlocks; ++k) {
        const BSTM payload = readBlock(k);
        if (payload.size() != std::size_t(1 + SimProcessor::BlockSize) || payload[0] != k)
            return {};
        for (int j = 1; j <= SimProcessor::BlockSize; ++j)
            packets[std::size_t(50 * k + j - 1)] = payload[std::size_t(j)];
    }
    return packets;
}

} // namespace simtest
