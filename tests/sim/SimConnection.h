#pragma once
#include "tests/sim/SimSession.h"

#include <chrono>
#include <deque>

// One open file descriptor (a pty master or an accepted TCP socket) served by a poll loop:
// reads what arrives into a SimSession, holds delayed replies until they are due and
// writes without ever blocking, so a peer that stops reading cannot stall the loop.
// Owns and closes the descriptor. Used by one thread only.
class SimConnection {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t MaxPendingOut =
        1 << 20; // bytes; a peer that reads nothing is dropped beyond this

    // fd must be non-blocking; isSocket selects send() with MSG_NOSIGNAL over write().
    SimConnection(int fd, bool isSocket, SimProcessor& processor);
    ~SimConnection();
    SimConnection(const SimConnection&) = delete;
    SimConnection& operator=(const SimConnection&) = delete;

    int fd() const { return fd_; }
    // Events to poll for.
    short pollEvents() const;
    // Milliseconds until the next delayed reply is due, or -1 when none waits.
    int msUntilDue(Clock::time_point now) const;

    // Reads what is there and answers it. False when the peer hung up or the read failed.
    bool onReadable(Clock::time_point now);
    // Moves due replies to the output and writes what the descriptor takes. False on a write error.
    bool flush(Clock::time_point now);
    // True when the session asked to close and everything owed has been written.
    bool finished() const;
    // When bytes were last handed to the descriptor.
    Clock::time_point lastWrite() const { return lastWrite_; }

private:
    struct Delayed {
        Clock::time_point due;
        BSTM bytes;
    };

    int fd_;
    bool isSocket_;
    SimSession session_;
    std::deque<Delayed> delayed_; // in due order
    BSTM out_;                    // bytes due, not yet taken by the descriptor
    Clock::time_point lastWrite_{};
};
