/*
 * Opens a pseudo-terminal, puts its slave side in raw mode at 115200 baud and hands the
 * non-blocking master to the poll loop as its only connection. The simulator's own slave
 * descriptor stays open until connectionClosed runs or the object is destroyed. While the line is
 * closing, drained holds the close back until the slave has read everything, or until a time limit
 * passes.
 */
#include "tests/sim/SimPtyServer.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

SimPtyServer::~SimPtyServer() {
    // Serving stops before the slave descriptor is closed; slaveFd_ is already -1 if
    // connectionClosed closed it.
    stop();
    if (slaveFd_ >= 0) ::close(slaveFd_);
}

bool SimPtyServer::start() {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) {
        setError(std::string("posix_openpt: ") + std::strerror(errno));
        return false;
    }
    char name[128] = {};
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
        ::ptsname_r(master, name, sizeof name) != 0) {
        setError(std::string("pty setup: ") + std::strerror(errno));
        ::close(master);
        return false;
    }
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        setError(std::string("open ") + name + ": " + std::strerror(errno));
        ::close(master);
        return false;
    }
    // If tcgetattr fails, the slave keeps its default mode and start still goes on.
    termios tio{};
    if (::tcgetattr(slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B115200);
        ::cfsetospeed(&tio, B115200);
        ::tcsetattr(slave, TCSANOW, &tio);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    slaveFd_ = slave;
    slavePath_ = name;
    // The master is added as a connection before the loop thread starts.
    addConnection(master, false);
    if (!startThread()) {
        connections_.clear();
        return false;
    }
    return true;
}

void SimPtyServer::connectionClosed() {
    hungUp_ = true;
    if (slaveFd_ >= 0) ::close(slaveFd_);
    slaveFd_ = -1;
}

bool SimPtyServer::drained(const SimConnection& c, SimConnection::Clock::time_point now) {
    using std::chrono::milliseconds;
    // A default time point means no drain has begun, so the first call starts the clock: from a
    // first call at t=0, every call from t=2000 ms on returns true.
    if (drainSince_ == SimConnection::Clock::time_point{}) drainSince_ = now;
    if (now - drainSince_ >= milliseconds(DrainLimitMs)) return true;
    int unread = 0;
    // FIONREAD gives the bytes the slave has not read yet; a closed slave or a failed ioctl ends
    // the wait at once.
    if (slaveFd_ < 0 || ::ioctl(slaveFd_, FIONREAD, &unread) != 0) return true;
    // With nothing unread, a last write 25 ms ago gives true and one 10 ms ago gives false.
    return unread == 0 && now - c.lastWrite() >= milliseconds(DrainSettleMs);
}
