#pragma once
#include <cstdint>

// Notification codes a link processor posts to its owner, and the link's fixed timings
// and sizes. Intervals are nominal; the processor passes each through
// Environment::scaleMs before use.
namespace LinkNotify {
constexpr int LINK_NO_REPLY = 0;     // a frame was given up; argument: its unit id (byte 3)
constexpr int LINK_PORT_ERROR = 1;   // port or device failed; argument: send buffer byte 2
constexpr int LINK_STOP_TIMEOUT = 5; // Close waited StopWaitMs in vain; argument 0
constexpr int LINK_WAIT_FAILED = 6;  // the worker's wait failed; argument: send buffer byte 3
} // namespace LinkNotify

namespace LinkTiming {
constexpr int DefaultTimeoutMs = 800;     // reply time-out until the owner sets one
constexpr int DefaultMaxResends = 2;      // re-sends before a frame is given up
constexpr int PollIntervalMs = 2000;      // idle time before the processor sends MCS_POLL
constexpr int SerialPollTimeoutMs = 2000; // reply time-out the idle poll sets (serial)
constexpr int PacketPollTimeoutMs = 5000; // reply time-out the idle poll sets (USB, Ethernet)
constexpr int StopWaitMs = 5000;          // Close waits this long before LINK_STOP_TIMEOUT
constexpr int PacketSilentWaits = 4;      // USB/Ethernet: silent time-outs after the last re-send
constexpr int SerialWriteTimeoutMs = 200; // longest wait for room in the port's output buffer
// A longer reply time-out is the processor's time to work on a frame (the preset-file stream's
// 50 s): such a frame is written again after the online time-out (ResendRule: a long wait) and
// given up once its own time-out has run out since its first write.
constexpr int LongestResentTimeoutMs = 10000;
constexpr int DefaultResendTimeoutMs = 1000; // that online time-out until the owner sets one
} // namespace LinkTiming

namespace LinkLimits {
constexpr int SerialSendBufferBytes = 1024; // longest frame the serial processor writes
constexpr int PacketSendBufferBytes = 128;  // longest frame the USB and Ethernet processors write
constexpr int MaxFrameBytes = 128;          // longest frame the assembler accepts (LEN <= 120)
constexpr int RawChunkBytes = 64;           // USB/Ethernet before the first send: raw chunk size
constexpr int NetReadBytes = 100;           // Ethernet: bytes taken from the connection per read
constexpr int NetShortReadBytes = 5; // Ethernet: a read of this many bytes or fewer asks for the
                                     // last frame written once more
} // namespace LinkLimits
