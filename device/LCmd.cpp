/*
 * Converts between command frames and bytes. The constructor either parses a received wire frame
 * into unit id, code and payload, or takes the bytes as the payload. BuildFrame writes a frame
 * back out with its length byte and a trailing XOR. Parsing keeps only as many payload bytes as
 * LEN announces, so the end markers and checksum are dropped.
 */
#include "device/LCmd.h"
#include "device/McsCodes.h"

#include <algorithm>

LCmd::LCmd(const BSTM& bytes, int mode) {
    if (mode != 1) {
        payload_ = bytes;
        return;
    }
    const std::size_t m = bytes.size();
    // A wire frame is recognised by DLE STX at its start and DLE ETX just before its last byte,
    // the checksum; otherwise the first byte is taken as the code and the unit id is 0.
    const bool framed = m >= 4 && bytes[0] == Mcs::DLE && bytes[1] == Mcs::STX &&
                        bytes[m - 2] == Mcs::ETX && bytes[m - 3] == Mcs::DLE;
    if (framed) {
        unitId_ = bytes[Mcs::ReplyUnitOffset];
        command_ = m > std::size_t(Mcs::CodeOffset) ? bytes[Mcs::CodeOffset] : 0;
    } else {
        unitId_ = 0;
        command_ = m > 0 ? bytes[0] : 0;
    }
    // LEN counts the code byte too; LEN 0 leaves no payload at all.
    const int len = m > std::size_t(Mcs::LenOffset) ? bytes[Mcs::LenOffset] : 0;
    // LEN 5 asks for 4 payload bytes; a frame holding fewer keeps only what it has.
    const std::size_t want = len > 0 ? std::size_t(len - 1) : 0;
    if (m > std::size_t(Mcs::PayloadOffset)) {
        const std::size_t have = m - Mcs::PayloadOffset;
        payload_.assign(bytes.begin() + Mcs::PayloadOffset,
                        bytes.begin() + Mcs::PayloadOffset + std::min(want, have));
    }
}

BSTM LCmd::BuildFrame(const LCmd& frame, int mode) {
    if (mode == 0) return frame.payload_;
    if (mode != 1) return {};
    BSTM out;
    out.reserve(frame.payload_.size() + Mcs::FrameOverhead + 1);
    out.push_back(Mcs::DLE);
    out.push_back(Mcs::STX);
    out.push_back(0x00);
    out.push_back(frame.unitId_);
    // LEN counts the code byte too: a 3-byte payload gives 4.
    out.push_back(static_cast<std::uint8_t>(frame.payload_.size() + 1));
    out.push_back(frame.command_);
    out.insert(out.end(), frame.payload_.begin(), frame.payload_.end());
    out.push_back(Mcs::DLE);
    out.push_back(Mcs::ETX);
    // The checksum XORs every byte before it, the DLE STX start included.
    std::uint8_t sum = 0;
    for (std::uint8_t b : out)
        sum ^= b;
    out.push_back(sum);
    return out;
}
