#pragma once
#include "tests/sim/SimConnection.h"
#include "tests/sim/SimProcessor.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The thread behind a simulator transport: one poll() loop over an optional listening
// descriptor and the open connections, woken by a pipe when stop() is asked for. The
// transports (pty, TCP) set up their descriptors, then call startThread().
//
// Stopping sets the flag, wakes the loop and joins it. The destructor of every derived
// class calls stop() first, so the loop never runs on a half-destroyed object.
class SimPollServer {
public:
    virtual ~SimPollServer();
    SimPollServer(const SimPollServer&) = delete;
    SimPollServer& operator=(const SimPollServer&) = delete;

    // Ends the loop and joins its thread; closes every connection. Safe to call twice.
    void stop();
    bool isRunning() const { return running_.load(); }
    // Connections closed by the simulator itself (SimFaults::closeAfterFrames) or by the peer.
    int closedConnections() const { return closed_.load(); }
    // Why start failed; empty after a good start.
    std::string errorString() const;

protected:
    explicit SimPollServer(SimProcessor& processor);

    // Starts the loop thread. False (with errorString set) when the wake pipe cannot be made.
    bool startThread();
    // Before startThread, or from the loop thread (acceptPending).
    void addConnection(int fd, bool isSocket);
    // The listening descriptor polled for acceptPending; closed by stop().
    void setListener(int fd) { listenFd_ = fd; }
    int listenFd() const { return listenFd_; }
    void setError(const std::string& text);

    // Loop thread: the listener is readable.
    virtual void acceptPending() {}
    // Loop thread: a connection was closed and removed.
    virtual void connectionClosed() {}
    // Loop thread: whether a finished connection may close now; while false the loop
    // asks again every DrainCheckMs.
    virtual bool drained(const SimConnection&, SimConnection::Clock::time_point) { return true; }
    static constexpr int DrainCheckMs = 5;

    SimProcessor& processor_;
    std::vector<std::unique_ptr<SimConnection>> connections_; // loop thread only once started

private:
    void run();
    void closeWakePipe();

    std::thread thread_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> running_{false};
    std::atomic<int> closed_{0};
    int listenFd_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    mutable std::mutex errorMutex_; // guards error_
    std::string error_;
};
