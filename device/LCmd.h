#pragma once
#include "device/Bstm.h"
#include <cstdint>

// A command frame in memory: unit id, command code and payload.
// On the wire: 10 02 00 unit LEN code payload 10 03 xor, LEN = payload + 1.
class LCmd {
public:
    LCmd() = default;
    LCmd(std::uint8_t unitId, std::uint8_t command) : unitId_(unitId), command_(command) {}
    // Mode 1 parses a received wire frame; any other mode takes the bytes as the payload.
    LCmd(const BSTM& bytes, int mode);
    virtual ~LCmd() = default;

    // Mode 1: the wire frame; mode 0: the payload alone; other modes: empty.
    static BSTM BuildFrame(const LCmd& frame, int mode);

    BSTM& GetPayload() { return payload_; }
    const BSTM& GetPayload() const { return payload_; }
    std::uint8_t GetUnitId() const { return unitId_; }
    std::uint8_t GetCommand() const { return command_; }

protected:
    void add(std::uint8_t b) { payload_.push_back(b); }
    void addWord(unsigned w) {
        payload_.push_back(static_cast<std::uint8_t>(w & 0xFF));
        payload_.push_back(static_cast<std::uint8_t>((w >> 8) & 0xFF));
    }
    void addBytes(const std::uint8_t* p, int count) {
        for (int i = 0; p && i < count; ++i)
            payload_.push_back(p[i]);
    }

private:
    std::uint8_t unitId_ = 0;
    std::uint8_t command_ = 0;
    BSTM payload_;
};
