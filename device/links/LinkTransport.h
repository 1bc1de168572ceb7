#pragma once
#include "device/Bstm.h"

#include <cstdint>
#include <functional>

// The medium under a link processor: the serial port, the processor's HID device or the
// TCP connection. The link's worker thread alone reads and writes it; the main thread hands
// it to the link before the worker starts and closes it after the worker ended. Nothing
// above the link reads or writes the medium.
class LinkTransport {
public:
    enum class ReadResult {
        Data,    // bytes were appended
        Nothing, // nothing waiting
        Failed,  // the medium failed, went away or ended (a closed connection): the link ends
    };
    enum class WriteResult {
        Written, // handed to the medium; whether it arrives shows as a reply or a time-out
        Skipped, // nothing to write to, or the medium cannot carry the frame: nothing went out
        Unsent,  // tried, but the medium took nothing (no room, not connected): a write that
                 // shows as traffic, yet the processor cannot have the frame
        Failed,  // the medium reported an error or is gone: the link ends
    };

    virtual ~LinkTransport() = default;

    // Main thread, before the worker starts. wakeWorker makes the worker look at readFd()
    // again (any thread); a medium that comes up later (a connection being made) calls it.
    virtual void start(std::function<void()> wakeWorker) { (void)wakeWorker; }
    // Worker thread, before every wait: a descriptor that is readable while bytes wait, or -1.
    virtual int readFd() = 0;
    // Worker thread. Appends the bytes of one read: what one traffic line lists (a serial
    // read, one HID input report's frame, one read of the connection).
    virtual ReadResult read(BSTM& out) = 0;
    // Writes one frame (worker thread). Never waits for the main thread.
    virtual WriteResult write(const std::uint8_t* bytes, int n) = 0;
    // Releases the transport (main thread, after the worker ended).
    virtual void close() = 0;
};
