/*
 * Runs one poll() loop on its own thread over a wake pipe, an optional listener and the
 * connections in connections_. Each pass rebuilds the pollfd list, bounds the wait by the nearest
 * connection due time, and lets readable connections read. It then flushes every connection and
 * removes those that failed or finished and drained, calling connectionClosed for each.
 * Descriptors must be set up before startThread. stop() sets the flag and writes a byte to the
 * pipe so poll returns at once, joins the thread, and only then closes connections, the listener
 * and the pipe.
 */
#include "tests/sim/SimPollServer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
constexpr int IdleWaitMs = 1000; // poll bound while nothing is due; stop() wakes it anyway
}

SimPollServer::SimPollServer(SimProcessor& processor) : processor_(processor) {}

// Joins the loop before members go away; after a derived class has already stopped, this call
// finds no thread to join and every descriptor already at -1.
SimPollServer::~SimPollServer() {
    stop();
}

std::string SimPollServer::errorString() const {
    std::lock_guard lock(errorMutex_);
    return error_;
}

void SimPollServer::setError(const std::string& text) {
    std::lock_guard lock(errorMutex_);
    error_ = text;
}

void SimPollServer::addConnection(int fd, bool isSocket) {
    connections_.push_back(std::make_unique<SimConnection>(fd, isSocket, processor_));
}

bool SimPollServer::startThread() {
    int fds[2];
    // Non-blocking, so the drain loop in run() stops reading once the pipe is empty, and the write
    // in stop() cannot block on a full pipe.
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        setError(std::string("pipe: ") + std::strerror(errno));
        return false;
    }
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
    // Both flags are reset before the thread starts, so a server can be started again after
    // stop().
    stopRequested_ = false;
    running_ = true;
    thread_ = std::thread(&SimPollServer::run, this);
    return true;
}

void SimPollServer::stop() {
    stopRequested_ = true;
    // The pipe exists only after a successful startThread; without it there is no loop to wake.
    if (wakeWrite_ >= 0) {
        const std::uint8_t b = 1;
        // The result is ignored: even if the pipe is full, its read end is already readable, and
        // poll returns anyway.
        [[maybe_unused]] const ssize_t n = ::write(wakeWrite_, &b, 1);
    }
    // connections_ belongs to the loop thread while it runs, so it is cleared only after the join.
    if (thread_.joinable()) thread_.join();
    running_ = false;
    connections_.clear();
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
    closeWakePipe();
}

void SimPollServer::closeWakePipe() {
    if (wakeRead_ >= 0) ::close(wakeRead_);
    if (wakeWrite_ >= 0) ::close(wakeWrite_);
    wakeRead_ = wakeWrite_ = -1;
}

void SimPollServer::run() {
    std::vector<pollfd> fds;
    bool draining = false;
    while (!stopRequested_) {
        const auto now = SimConnection::Clock::now();
        // While a finished connection waits for drained(), the loop wakes every DrainCheckMs
        // instead of after the idle bound.
        int timeout = draining ? DrainCheckMs : IdleWaitMs;
        fds.clear();
        fds.push_back({wakeRead_, POLLIN, 0});
        if (listenFd_ >= 0) fds.push_back({listenFd_, POLLIN, 0});
        // Index of the first connection's entry: 1 without a listener, 2 with one, so fds[first +
        // i] belongs to connections_[i].
        const std::size_t first = fds.size();
        for (const auto& c : connections_) {
            fds.push_back({c->fd(), c->pollEvents(), 0});
            const int due = c->msUntilDue(now);
            // A negative value means nothing is due. For example, output due in 3 ms lowers the
            // 1000 ms bound to 3.
            if (due >= 0) timeout = std::min(timeout, due);
        }
        const int n = ::poll(fds.data(), nfds_t(fds.size()), timeout);
        // An EINTR leaves n negative; the pass goes on as if nothing were ready, so due output is
        // still flushed.
        if (n < 0 && errno != EINTR) break;
        if (stopRequested_) break;
        // The pipe is emptied so that one wake byte does not make every later poll return at once.
        if (n > 0 && (fds[0].revents & POLLIN)) {
            std::uint8_t drain[16];
            while (::read(wakeRead_, drain, sizeof drain) > 0) {
            }
        }

        const auto after = SimConnection::Clock::now();
        std::vector<bool> keep(connections_.size(), true);
        draining = false;
        for (std::size_t i = 0; i < connections_.size(); ++i) {
            SimConnection& c = *connections_[i];
            // After a timeout, revents are not looked at; each connection is still flushed, so
            // delayed output leaves on time.
            const short rev = n > 0 ? fds[first + i].revents : short(0);
            bool ok = true;
            if (rev & (POLLIN | POLLHUP | POLLERR)) ok = c.onReadable(after);
            if (ok) ok = c.flush(after);
            const bool finished = ok && c.finished();
            const bool wait = finished && !drained(c, after);
            draining = draining || wait;
            // A connection is kept while it is healthy and unfinished, or finished but not yet
            // drained. A failed read or flush drops it.
            keep[i] = ok && (!finished || wait);
        }
        // Erasing from the back keeps the indices of earlier keep entries valid.
        for (std::size_t i = connections_.size(); i-- > 0;) {
            if (keep[i]) continue;
            connections_.erase(connections_.begin() + std::ptrdiff_t(i));
            ++closed_;
            connectionClosed();
        }
        // New connections are accepted after the removal pass, so they are not matched against
        // this pass's fds and are first polled on the next pass.
        if (n > 0 && listenFd_ >= 0 && (fds[1].revents & POLLIN)) acceptPending();
    }
    running_ = false;
}
