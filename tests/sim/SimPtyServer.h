#pragma once
#include "tests/sim/SimPollServer.h"

#include <string>

// The simulated processor on a serial line: a pseudo-terminal whose master side the
// simulator serves on its own thread, and whose slave path the editor opens as its serial
// port. The slave is put into raw mode, and the simulator keeps a slave descriptor of its
// own open so the master never sees a hang-up while the editor closes and reopens the port.
//
// When SimFaults::closeAfterFrames closes the connection, both sides are closed: the
// editor's port then reports a hang-up, as when a USB serial adapter is pulled.
class SimPtyServer : public SimPollServer {
public:
    explicit SimPtyServer(SimProcessor& processor) : SimPollServer(processor) {}
    ~SimPtyServer() override;

    // Opens the pty and starts serving. False with errorString() on failure.
    bool start();
    // The slave device path, e.g. "/dev/pts/3"; empty before start.
    const std::string& slavePath() const { return slavePath_; }
    // True once the simulator closed the line (fault) or the master failed.
    bool isHungUp() const { return hungUp_.load(); }

    // Before the simulator closes the line, the editor gets this long to read what was
    // written: closing the master throws away what the slave has not read yet.
    static constexpr int DrainSettleMs = 20;  // quiet time after the last write
    static constexpr int DrainLimitMs = 2000; // closes anyway after this

protected:
    void connectionClosed() override;
    bool drained(const SimConnection& c, SimConnection::Clock::time_point now) override;

private:
    std::string slavePath_;
    int slaveFd_ = -1; // closed on the loop thread when the line hangs up, else by the destructor
    std::atomic<bool> hungUp_{false};
    SimConnection::Clock::time_point
        drainSince_{}; // loop thread: first drained() call of a closing line
};
