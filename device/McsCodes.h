#pragma once
#include <cstdint>

// Command codes (PC to processor) and reply codes (processor to PC).
// Codes with a frame class of their own are sent through that class (McsCommands.h);
// the others go out as CM_MCS_CMD with the code named here.
namespace Mcs {

// ---- PC to processor -------------------------------------------------------------
constexpr std::uint8_t MCU_RESET = 4;              // no payload; no reply, link closed 300 ms later
constexpr std::uint8_t MCS_SYNC = 15;              // no payload; reply 15
constexpr std::uint8_t MCS_CONNECT = 16;           // no payload; reply 16
constexpr std::uint8_t MCS_DISCONNECT = 17;        // no payload; no reply
constexpr std::uint8_t MCS_POLL = 18;              // no payload; ACK
constexpr std::uint8_t MCS_IDENTIFY = 19;          // no payload; reply 19 (model and version text)
constexpr std::uint8_t MCS_GET_PRESET_NUMBER = 20; // no payload; reply 20
constexpr std::uint8_t READ_EEPROM = 25;           // address lo, hi, count; reply 25
constexpr std::uint8_t WRITE_EEPROM = 26;          // address lo, hi, count, data; ACK
constexpr std::uint8_t MCS_RECALL_PRESET = 32;     // preset 0 (F00) or 1..30; ACK
constexpr std::uint8_t MCS_STORE_PRESET = 33;      // preset 1..30; ACK
constexpr std::uint8_t MCS_GET_PRESET_FLAGS = 34;  // no payload; reply 34
constexpr std::uint8_t MCS_DOWNLOAD_START = 35;    // no payload; ACK
constexpr std::uint8_t MCS_SELECT_PRESET = 36;     // preset 1..30; ACK
constexpr std::uint8_t DOWNLOAD = 37;              // block 0..11, preset 0..29, 50 bytes; reply 37
constexpr std::uint8_t PRESETNAME = 38;            // 14 name bytes; ACK
constexpr std::uint8_t MCS_READ_PARAMETERS = 39;   // block 0..12; reply 36
constexpr std::uint8_t MCS_READ_PRESET_BLOCK = 40; // block 0..11; reply 40
constexpr std::uint8_t MCS_GET_PRESET_NAME = 41;   // index 0..29; reply 41
constexpr std::uint8_t MCS_COPY_CHANNEL = 42;      // source, destination channel; ACK
constexpr std::uint8_t MCS_GET_LOCK_STATUS = 44;   // no payload; reply 44
constexpr std::uint8_t PASS_SUBMIT = 45;           // kind 0, 4 characters; reply 45
constexpr std::uint8_t SET_LOCK = 47;              // 4 characters; no reply
constexpr std::uint8_t COMP = 48;                  // channel + CompressorRecord; ACK
constexpr std::uint8_t LOW_PASS = 49;              // channel, freq code word, type; ACK
constexpr std::uint8_t HIGH_PASS = 50;             // channel, freq code word, type; ACK
constexpr std::uint8_t PEQ = 51;                   // channel, band, PeqBandRecord, bypass; ACK
constexpr std::uint8_t GAIN = 52;                  // channel, gain word 0..400; ACK
constexpr std::uint8_t MUTE = 53;                  // channel, flag; ACK
constexpr std::uint8_t POLARITY = 54;              // channel, 0/1; ACK
constexpr std::uint8_t DELAY = 56;                 // channel, delay word; ACK
constexpr std::uint8_t WORK_MODE = 57;             // test-signal mode, sine index; ACK
constexpr std::uint8_t MATRIX = 58;                // output channel, source mask; ACK
constexpr std::uint8_t MCS_LINK_MASK = 59;         // channel, low byte of LinkMask; ACK
constexpr std::uint8_t MCS_EQ_BYPASS = 60;         // channel, 1 bypassed / 0 active; ACK
constexpr std::uint8_t CHANNEL_NAME = 61;          // channel, 8 name bytes; ACK
constexpr std::uint8_t GATE = 62;                  // channel + GateRecord; ACK
constexpr std::uint8_t MCS_GET_LEVELS = 64;        // no payload; reply 64

// True for a request that changes what the processor holds (a parameter, a stored preset, a
// name, the lock); false for the handshake, the polls and the reads.
constexpr bool ChangesProcessor(std::uint8_t code) {
    switch (code) {
    case WRITE_EEPROM:
    case MCS_RECALL_PRESET:
    case MCS_STORE_PRESET:
    case MCS_DOWNLOAD_START:
    case DOWNLOAD:
    case PRESETNAME:
    case MCS_COPY_CHANNEL:
    case SET_LOCK:
    case COMP:
    case LOW_PASS:
    case HIGH_PASS:
    case PEQ:
    case GAIN:
    case MUTE:
    case POLARITY:
    case DELAY:
    case WORK_MODE:
    case MATRIX:
    case MCS_LINK_MASK:
    case MCS_EQ_BYPASS:
    case CHANNEL_NAME:
    case GATE:
        return true;
    default:
        return false;
    }
}

// The code of the reply a request is answered with; 0 for a request the processor does not
// answer (reset, disconnect, lock) or a code this table does not know. A plain MCS_ACK answers
// every change, so only the other codes tell which request a reply belongs to.
constexpr std::uint8_t ExpectedReply(std::uint8_t code);

// ---- processor to PC ---------------------------------------------------------------
constexpr std::uint8_t MCS_ACK = 1;              // acknowledgement, payload unused
constexpr std::uint8_t REPLY_SYNC = 15;          // payload unused
constexpr std::uint8_t REPLY_CONNECT = 16;       // payload unused
constexpr std::uint8_t REPLY_IDENTIFY = 19;      // ASCII model and version, "ZX417 V010"
constexpr std::uint8_t REPLY_PRESET_NUMBER = 20; // byte 0: current preset 0..30
constexpr std::uint8_t REPLY_READ_EEPROM = 25;   // the bytes read (19 for the DeviceInfoBlock)
constexpr std::uint8_t REPLY_PRESET_FLAGS = 34;  // 30 bytes, 0xFF = stored
constexpr std::uint8_t MCS_PARAMETER_BLOCK = 36; // byte 0: block 0..12, then 50 image bytes
constexpr std::uint8_t REPLY_DOWNLOAD = 37;      // byte 0: block just written
constexpr std::uint8_t REPLY_PRESET_BLOCK = 40;  // byte 0: block 0..11, then 50 preset bytes
constexpr std::uint8_t REPLY_PRESET_NAME = 41;   // byte 0: index, bytes 1..14 name
constexpr std::uint8_t REPLY_LOCK_STATUS = 44;   // byte 5: non-zero when the panel lock is on
constexpr std::uint8_t REPLY_PASS_SUBMIT = 45;   // byte 0: 0, byte 1: result
constexpr std::uint8_t REPLY_LEVELS = 64;        // 8 signed dB levels, limiter bit mask

constexpr std::uint8_t ExpectedReply(std::uint8_t code) {
    switch (code) {
    case MCS_SYNC:
    case MCS_CONNECT:
    case MCS_IDENTIFY:
    case MCS_GET_PRESET_NUMBER:
    case READ_EEPROM:
    case MCS_GET_PRESET_FLAGS:
    case DOWNLOAD:
    case MCS_READ_PRESET_BLOCK:
    case MCS_GET_PRESET_NAME:
    case MCS_GET_LOCK_STATUS:
    case PASS_SUBMIT:
    case MCS_GET_LEVELS:
        return code; // answered with the request's own code
    case MCS_READ_PARAMETERS:
        return MCS_PARAMETER_BLOCK;
    case MCU_RESET:
    case MCS_DISCONNECT:
    case SET_LOCK:
        return 0;
    default:
        return ChangesProcessor(code) || code == MCS_POLL ? MCS_ACK : 0;
    }
}

// True for a request whose reply names it: the reply's payload byte 0 repeats the request's (a
// preset name's index, a parameter or preset block's number, the block a download wrote), so a
// reply naming another index answers another request.
constexpr bool ReplyNamesIndex(std::uint8_t request) {
    switch (request) {
    case MCS_GET_PRESET_NAME:
    case MCS_READ_PARAMETERS:
    case MCS_READ_PRESET_BLOCK:
    case DOWNLOAD:
        return true;
    default:
        return false;
    }
}

// ---- frame layout ------------------------------------------------------------------
constexpr std::uint8_t DLE = 0x10; // first byte of the start and end markers
constexpr std::uint8_t STX = 0x02; // start marker: DLE STX
constexpr std::uint8_t ETX = 0x03; // end marker: DLE ETX
constexpr int HeaderSize = 6;      // DLE STX 00 unit LEN code
constexpr int FrameOverhead = 8;   // a frame is LEN + 8 bytes
constexpr int LenOffset = 4;       // LEN = payload bytes + 1 (code)
constexpr int CodeOffset = 5;
constexpr int ReplyUnitOffset = 2; // a reply carries its unit id in byte 2
constexpr int PayloadOffset = 6;
constexpr int MaxSentPayload = 52; // CM_MCS_DOWNLOAD: block, preset, 50 bytes

} // namespace Mcs
