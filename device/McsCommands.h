/*
 * Declares the frame classes. CM_MCS_CMD covers every code whose payload is zero, one or two plain
 * bytes, and CM_MCS_MCU_RESET sends its code alone. Every other class adds only a constructor, so
 * a frame is complete once built and is passed on as an LCmd. Codes come from McsCodes.h and
 * records from Records.h.
 */
#pragma once
#include "device/LCmd.h"
#include "device/McsCodes.h"
#include "device/Records.h"

// One frame class per command with a payload of its own. Each constructor takes the unit
// id first, sets its code and appends its payload in wire order (words low byte first).

class CM_MCS_CMD : public LCmd {
public:
    // Code only, e.g. MCS_SYNC, MCS_CONNECT or MCS_POLL, which carry no payload.
    CM_MCS_CMD(std::uint8_t unitId, std::uint8_t code) : LCmd(unitId, code) {}
    // One byte after the code, e.g. MCS_RECALL_PRESET with preset 0..30 or MCS_READ_PARAMETERS
    // with block 0..12.
    CM_MCS_CMD(std::uint8_t unitId, std::uint8_t code, std::uint8_t b1) : LCmd(unitId, code) {
        add(b1);
    }
    // Two bytes, e.g. MCS_COPY_CHANNEL with source then destination, or MCS_LINK_MASK with channel
    // and the mask's low byte.
    CM_MCS_CMD(std::uint8_t unitId, std::uint8_t code, std::uint8_t b1, std::uint8_t b2)
        : LCmd(unitId, code) {
        add(b1);
        add(b2);
    }
};

class CM_MCS_MCU_RESET : public LCmd {
public:
    // explicit stops a bare unit id from turning into a reset frame through implicit conversion.
    explicit CM_MCS_MCU_RESET(std::uint8_t unitId) : LCmd(unitId, Mcs::MCU_RESET) {}
};

class CM_MCS_READ_EEPROM : public LCmd {
public:
    // count is the number of bytes the reply should carry, e.g. 19 for the DeviceInfoBlock.
    CM_MCS_READ_EEPROM(std::uint8_t unitId, std::uint16_t address, std::uint8_t count);
};

class CM_MCS_WRITE_EEPROM : public LCmd {
public:
    // A negative count writes the count byte and no data.
    CM_MCS_WRITE_EEPROM(std::uint8_t unitId, std::uint16_t address, std::int8_t count,
                        const std::uint8_t* data);
};

class CM_MCS_DOWNLOAD : public LCmd {
public:
    // On the wire the block comes before the preset index, and no count byte is sent.
    CM_MCS_DOWNLOAD(std::uint8_t unitId, std::uint8_t presetIndex, std::uint8_t block, int count,
                    const std::uint8_t* data);
};

class CM_MCS_PRESETNAME : public LCmd {
public:
    CM_MCS_PRESETNAME(std::uint8_t unitId, const std::uint8_t* name14);
};

class CM_MCS_PASS_SUBMIT : public LCmd {
public:
    // kind goes before the four characters; the REPLY_PASS_SUBMIT reply carries the result in byte
    // 1.
    CM_MCS_PASS_SUBMIT(std::uint8_t unitId, std::uint8_t kind, const std::uint8_t* chars4);
};

class CM_MCS_SET_LOCK : public LCmd {
public:
    CM_MCS_SET_LOCK(std::uint8_t unitId, const std::uint8_t* chars4);
};

class CM_MCS_COMP : public LCmd {
public:
    CM_MCS_COMP(std::uint8_t unitId, std::uint8_t channel, const CompressorRecord& r);
};

class CM_MCS_LOW_PASS : public LCmd {
public:
    CM_MCS_LOW_PASS(std::uint8_t unitId, std::uint8_t channel, std::uint16_t freq,
                    std::uint8_t type);
};

class CM_MCS_HIGH_PASS : public LCmd {
public:
    CM_MCS_HIGH_PASS(std::uint8_t unitId, std::uint8_t channel, std::uint16_t freq,
                     std::uint8_t type);
};

class CM_MCS_PEQ : public LCmd {
public:
    // band indexes the channel's bands (the image holds 5 for an input, 7 for an output); bypass
    // is one byte sent after the record.
    CM_MCS_PEQ(std::uint8_t unitId, std::uint8_t channel, std::uint8_t band, const PeqBandRecord& r,
               std::uint8_t bypass);
};

class CM_MCS_GAIN : public LCmd {
public:
    CM_MCS_GAIN(std::uint8_t unitId, std::uint8_t channel, std::uint16_t gain);
};

class CM_MCS_MUTE : public LCmd {
public:
    CM_MCS_MUTE(std::uint8_t unitId, std::uint8_t channel, std::uint8_t flag);
};

class CM_MCS_POLARITY : public LCmd {
public:
    CM_MCS_POLARITY(std::uint8_t unitId, std::uint8_t channel, std::uint8_t flag);
};

class CM_MCS_DELAY : public LCmd {
public:
    CM_MCS_DELAY(std::uint8_t unitId, std::uint8_t channel, std::uint16_t delay);
};

class CM_MCS_WORK_MODE : public LCmd {
public:
    // These are the same two values the image keeps at TestMode and SineIndex.
    CM_MCS_WORK_MODE(std::uint8_t unitId, std::uint8_t mode, std::uint8_t sineIndex);
};

class CM_MCS_MATRIX : public LCmd {
public:
    // mask selects the output's input sources and is a single byte on the wire, while the image
    // holds the matrix as a word.
    CM_MCS_MATRIX(std::uint8_t unitId, std::uint8_t output, std::uint8_t mask);
};

class CM_MCS_CHANNEL_NAME : public LCmd {
public:
    CM_MCS_CHANNEL_NAME(std::uint8_t unitId, std::uint8_t channel, const std::uint8_t* name8);
};

class CM_MCS_GATE : public LCmd {
public:
    // In the image only input records hold a GateRecord.
    CM_MCS_GATE(std::uint8_t unitId, std::uint8_t channel, const GateRecord& r);
};
