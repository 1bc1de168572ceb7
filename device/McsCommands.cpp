/*
 * Builds the payload of each command frame on top of LCmd. Each constructor hands the unit id and
 * code to LCmd, then appends fields in the order the processor reads them: add for one byte,
 * addWord for a 16-bit word, addBytes for a run. The compressor, PEQ band and gate commands send
 * their record fields in the same order as the preset image stores them, so a record read from an
 * image can be passed straight in.
 */
#include "device/McsCommands.h"

CM_MCS_READ_EEPROM::CM_MCS_READ_EEPROM(std::uint8_t unitId, std::uint16_t address,
                                       std::uint8_t count)
    : LCmd(unitId, Mcs::READ_EEPROM) {
    // The 16-bit address goes out as one word before the count byte, giving a 3-byte payload; the
    // reply carries the bytes read.
    addWord(address);
    add(count);
}

CM_MCS_WRITE_EEPROM::CM_MCS_WRITE_EEPROM(std::uint8_t unitId, std::uint16_t address,
                                         std::int8_t count, const std::uint8_t* data)
    : LCmd(unitId, Mcs::WRITE_EEPROM) {
    addWord(address);
    add(static_cast<std::uint8_t>(count));
    addBytes(data, count);
}

CM_MCS_DOWNLOAD::CM_MCS_DOWNLOAD(std::uint8_t unitId, std::uint8_t presetIndex, std::uint8_t block,
                                 int count, const std::uint8_t* data)
    : LCmd(unitId, Mcs::DOWNLOAD) {
    add(block);
    add(presetIndex);
    // With 50 data bytes the payload is 1 + 1 + 50 = 52 bytes, the largest any sent frame carries
    // (Mcs::MaxSentPayload).
    addBytes(data, count);
}

CM_MCS_PRESETNAME::CM_MCS_PRESETNAME(std::uint8_t unitId, const std::uint8_t* name14)
    : LCmd(unitId, Mcs::PRESETNAME) {
    // Exactly 14 bytes are copied, so name14 must point at a full 14-byte buffer; a shorter name
    // has to be padded by the caller.
    addBytes(name14, 14);
}

CM_MCS_PASS_SUBMIT::CM_MCS_PASS_SUBMIT(std::uint8_t unitId, std::uint8_t kind,
                                       const std::uint8_t* chars4)
    : LCmd(unitId, Mcs::PASS_SUBMIT) {
    // The payload is 5 bytes (kind plus four characters), so LEN is 6.
    add(kind);
    addBytes(chars4, 4);
}

CM_MCS_SET_LOCK::CM_MCS_SET_LOCK(std::uint8_t unitId, const std::uint8_t* chars4)
    : LCmd(unitId, Mcs::SET_LOCK) {
    // There is no kind byte here, and ExpectedReply gives 0 for this code, so nothing waits for an
    // answer.
    addBytes(chars4, 4);
}

CM_MCS_COMP::CM_MCS_COMP(std::uint8_t unitId, std::uint8_t channel, const CompressorRecord& r)
    : LCmd(unitId, Mcs::COMP) {
    // Channel, two single bytes, then three words: 1 + 2 + 6 = 9 payload bytes.
    add(channel);
    add(r.ratio);
    add(r.knee);
    addWord(r.attack);
    addWord(r.release);
    addWord(r.threshold);
}

CM_MCS_LOW_PASS::CM_MCS_LOW_PASS(std::uint8_t unitId, std::uint8_t channel, std::uint16_t freq,
                                 std::uint8_t type)
    : LCmd(unitId, Mcs::LOW_PASS) {
    // Channel, 16-bit frequency code word and filter type make 4 bytes; HIGH_PASS below uses the
    // same layout under its own code.
    add(channel);
    addWord(freq);
    add(type);
}

CM_MCS_HIGH_PASS::CM_MCS_HIGH_PASS(std::uint8_t unitId, std::uint8_t channel, std::uint16_t freq,
                                   std::uint8_t type)
    : LCmd(unitId, Mcs::HIGH_PASS) {
    add(channel);
    addWord(freq);
    add(type);
}

CM_MCS_PEQ::CM_MCS_PEQ(std::uint8_t unitId, std::uint8_t channel, std::uint8_t band,
                       const PeqBandRecord& r, std::uint8_t bypass)
    : LCmd(unitId, Mcs::PEQ) {
    // The band index follows the channel, and the bypass byte comes after the record's six bytes:
    // 1 + 1 + 6 + 1 = 9 payload bytes.
    add(channel);
    add(band);
    addWord(r.gain);
    addWord(r.freq);
    add(r.q);
    add(r.type);
    add(bypass);
}

CM_MCS_GAIN::CM_MCS_GAIN(std::uint8_t unitId, std::uint8_t channel, std::uint16_t gain)
    : LCmd(unitId, Mcs::GAIN) {
    // The gain word uses the image's scale 0..400, where 280 (0x0118) is 0 dB.
    add(channel);
    addWord(gain);
}

CM_MCS_MUTE::CM_MCS_MUTE(std::uint8_t unitId, std::uint8_t channel, std::uint8_t flag)
    : LCmd(unitId, Mcs::MUTE) {
    add(channel);
    add(flag);
}

CM_MCS_POLARITY::CM_MCS_POLARITY(std::uint8_t unitId, std::uint8_t channel, std::uint8_t flag)
    : LCmd(unitId, Mcs::POLARITY) {
    add(channel);
    // Any non-zero flag becomes 1, so the processor only ever sees 0 or 1.
    add(flag != 0 ? 1 : 0);
}

CM_MCS_DELAY::CM_MCS_DELAY(std::uint8_t unitId, std::uint8_t channel, std::uint16_t delay)
    : LCmd(unitId, Mcs::DELAY) {
    add(channel);
    addWord(delay);
}

CM_MCS_WORK_MODE::CM_MCS_WORK_MODE(std::uint8_t unitId, std::uint8_t mode, std::uint8_t sineIndex)
    : LCmd(unitId, Mcs::WORK_MODE) {
    // No channel byte is sent; the image likewise keeps a single TestMode and SineIndex word for
    // the whole unit.
    add(mode);
    add(sineIndex);
}

CM_MCS_MATRIX::CM_MCS_MATRIX(std::uint8_t unitId, std::uint8_t output, std::uint8_t mask)
    : LCmd(unitId, Mcs::MATRIX) {
    add(output);
    add(mask);
}

CM_MCS_CHANNEL_NAME::CM_MCS_CHANNEL_NAME(std::uint8_t unitId, std::uint8_t channel,
                                         const std::uint8_t* name8)
    : LCmd(unitId, Mcs::CHANNEL_NAME) {
    // Exactly 8 bytes follow the channel, the size of the name field at the start of both channel
    // records.
    add(channel);
    addBytes(name8, 8);
}

CM_MCS_GATE::CM_MCS_GATE(std::uint8_t unitId, std::uint8_t channel, const GateRecord& r)
    : LCmd(unitId, Mcs::GATE) {
    // Four words after the channel: 1 + 4 × 2 = 9 payload bytes.
    add(channel);
    addWord(r.attack);
    addWord(r.release);
    addWord(r.hold);
    addWord(r.threshold);
}
