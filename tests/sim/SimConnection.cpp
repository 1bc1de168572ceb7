/*
 * Serves one descriptor for the simulator's poll loop: onReadable reads until the descriptor would
 * block, hands the bytes to the session and queues each reply with a due time, and flush moves due
 * replies to the output buffer and writes what the descriptor takes. The loop asks pollEvents and
 * msUntilDue what to wait for, and finished when a closing session owes nothing more.
 */
#include "tests/sim/SimConnection.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {
constexpr std::size_t ReadChunk = 4096; // bytes per read call
}

SimConnection::SimConnection(int fd, bool isSocket, SimProcessor& processor)
    : fd_(fd), isSocket_(isSocket), session_(processor) {}

SimConnection::~SimConnection() {
    if (fd_ >= 0) ::close(fd_);
}

short SimConnection::pollEvents() const {
    // Once the session asked to close, input is no longer polled, so later frames stay unread.
    short events = session_.closeRequested() ? 0 : POLLIN;
    if (!out_.empty()) events |= POLLOUT;
    return events;
}

int SimConnection::msUntilDue(Clock::time_point now) const {
    if (delayed_.empty()) return -1;
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(delayed_.front().due - now).count();
    // Rounded up so the loop never wakes before the reply is due; a due time already past gives 0.
    return int(std::max<decltype(left)>(0, left));
}

bool SimConnection::onReadable(Clock::time_point now) {
    std::uint8_t buf[ReadChunk];
    for (;;) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) {
            for (SimOutput& o :
                 session_.receive(std::span<const std::uint8_t>(buf, std::size_t(n)))) {
                // Replies keep their order even when the delay is shortened in between.
                Clock::time_point due = now + std::chrono::milliseconds(o.delayMs);
                // Example: a reply due at 300 ms is queued; the next, with a delay of 10 ms at 100
                // ms, would be due at 110 and is raised to 300.
                if (!delayed_.empty()) due = std::max(due, delayed_.back().due);
                delayed_.push_back({due, std::move(o.bytes)});
            }
            if (session_.dropHeld()) delayed_.clear(); // the processor stopped mid-stream
            if (session_.closeRequested()) break;
            continue;
        }
        // A read of 0 bytes means the peer hung up.
        if (n == 0) return false;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        return false;
    }
    return flush(now);
}

bool SimConnection::flush(Clock::time_point now) {
    while (!delayed_.empty() && delayed_.front().due <= now) {
        out_.insert(out_.end(), delayed_.front().bytes.begin(), delayed_.front().bytes.end());
        delayed_.pop_front();
    }
    // Checked before writing: more than MaxPendingOut bytes owed to a peer that reads nothing ends
    // the connection.
    if (out_.size() > MaxPendingOut) return false;
    while (!out_.empty()) {
        const ssize_t n = isSocket_ ? ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL)
                                    : ::write(fd_, out_.data(), out_.size());
        if (n > 0) {
            out_.erase(out_.begin(), out_.begin() + n);
            lastWrite_ = now;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        return false;
    }
    return true;
}

bool SimConnection::finished() const {
    return session_.closeRequested() && delayed_.empty() && out_.empty();
}
