#pragma once
#include "device/Bstm.h"

#include <cstdint>

// The byte pipe under a link processor: the serial port, the processor's HID device or the
// TCP connection. The worker thread alone reads and writes it; the main thread opens it
// before the worker starts and closes it after the worker ended. A transport whose bytes
// arrive by other means (HID reports, socket events on the main thread) has no descriptor;
// its bytes reach the processor through OnReceived.
class LinkTransport {
public:
    enum class ReadResult {
        Data,    // bytes were appended
        Nothing, // nothing waiting
        Failed,  // the port failed or went away
    };
    enum class WriteResult {
        Written, // handed to the medium; whether it arrives shows as a reply or a time-out
        Skipped, // nothing to write to, or the medium cannot carry the frame: nothing went out
        Unsent,  // tried, but the medium took nothing (no room, not connected): a write that
                 // shows as traffic, yet the processor cannot have the frame
        Failed,  // the medium reported an error or is gone: the link ends
    };

    virtual ~LinkTransport() = default;

    // A descriptor the worker polls for readable bytes, or -1.
    virtual int readFd() const { return -1; }
    // Appends the bytes waiting (worker thread).
    virtual ReadResult read(BSTM& out) {
        (void)out;
        return ReadResult::Nothing;
    }
    // Writes one frame (worker thread). Never waits for the main thread.
    virtual WriteResult write(const std::uint8_t* bytes, int n) = 0;
    // Releases the transport (main thread, after the worker ended).
    virtual void close() {}
};
