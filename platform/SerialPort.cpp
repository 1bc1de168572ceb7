/*
 * Wraps a POSIX serial device. open checks the settings, opens the device non-blocking and
 * exclusive, sets raw mode with the requested framing and speed, and flushes both queues. read
 * returns at once with Data, Nothing or Failed; write loops until every byte is sent, waiting with
 * poll while the driver's buffer is full. Each failure in open goes through fail, which records
 * the message and closes the descriptor.
 */
#include "platform/SerialPort.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct SpeedEntry {
    unsigned baud;
    speed_t speed;
};

constexpr SpeedEntry Speeds[] = {
    {1200, B1200},   {1800, B1800},   {2400, B2400},   {4800, B4800},     {9600, B9600},
    {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
};

QString systemText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

SerialPort::~SerialPort() {
    close();
}

unsigned SerialPort::speedFor(unsigned baud) {
    for (const auto& e : Speeds) {
        if (e.baud == baud) return unsigned(e.speed);
    }
    // A result of 0 means the rate is not in Speeds; open refuses it.
    return 0;
}

bool SerialPort::fail(const QString& what) {
    error_ = what;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return false;
}

bool SerialPort::open(const QString& path, unsigned baud, int byteSize, int parity, int stopBits) {
    if (fd_ >= 0) return fail(QStringLiteral("Port already open"));
    const unsigned speed = speedFor(baud);
    if (speed == 0) return fail(QStringLiteral("Unsupported baud rate %1").arg(baud));
    if (byteSize < 5 || byteSize > 8)
        return fail(QStringLiteral("Unsupported byte size %1").arg(byteSize));
    if (parity < 0 || parity > 4) return fail(QStringLiteral("Unsupported parity %1").arg(parity));
    if (stopBits != 0 && stopBits != 2)
        return fail(QStringLiteral("Unsupported stop bits %1").arg(stopBits));

    // O_NOCTTY keeps the device from becoming the process's controlling terminal; O_NONBLOCK makes
    // read and write return EAGAIN instead of waiting.
    fd_ = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return fail(path + QStringLiteral(": ") + systemText());
    // TIOCEXCL makes further opens of the device fail while this descriptor holds it; close undoes
    // it with TIOCNXCL.
    if (::ioctl(fd_, TIOCEXCL) != 0) return fail(path + QStringLiteral(": ") + systemText());

    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0) return fail(path + QStringLiteral(": ") + systemText());
    ::cfmakeraw(&tio);
    // Every framing bit is cleared first, so the code below sets exactly one parity mode and sets
    // the stop-bit flag only when asked.
    tio.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    static constexpr tcflag_t Sizes[] = {CS5, CS6, CS7, CS8};
    // The byte size was checked to be 5..8 above, so the index is 0..3.
    tio.c_cflag |= Sizes[byteSize - 5] | CLOCAL | CREAD;
    // Parity 1 is odd, 2 even, 3 mark and 4 space: CMSPAR makes the parity bit constant, with
    // PARODD choosing 1.
    switch (parity) {
    case 1:
        tio.c_cflag |= PARENB | PARODD;
        break;
    case 2:
        tio.c_cflag |= PARENB;
        break;
    case 3:
        tio.c_cflag |= PARENB | PARODD | CMSPAR;
        break;
    case 4:
        tio.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        break;
    }
    if (stopBits == 2) tio.c_cflag |= CSTOPB;
    // Software flow control is turned off so that XON/XOFF bytes pass through as data.
    tio.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    // VMIN 1 with O_NONBLOCK: a read with nothing waiting fails with EAGAIN, so a read of
    // 0 bytes means hang-up (with VMIN 0 it would mean either).
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speed_t(speed));
    ::cfsetospeed(&tio, speed_t(speed));
    if (::tcsetattr(fd_, TCSANOW, &tio) != 0)
        return fail(path + QStringLiteral(": ") + systemText());
    purge();
    error_.clear();
    return true;
}

void SerialPort::close() {
    if (fd_ < 0) return;
    // Pending input and unsent output are discarded before the descriptor is released.
    purge();
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
}

void SerialPort::purge() {
    if (fd_ >= 0) ::tcflush(fd_, TCIOFLUSH);
}

SerialPort::ReadResult SerialPort::read(std::uint8_t* out, std::size_t max, std::size_t& count) {
    count = 0;
    if (fd_ < 0) return ReadResult::Failed;
    for (;;) {
        const ssize_t n = ::read(fd_, out, max);
        if (n > 0) {
            count = std::size_t(n);
            return ReadResult::Data;
        }
        if (n == 0) return ReadResult::Failed; // hang-up: the device is gone
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return ReadResult::Nothing;
        error_ = systemText();
        return ReadResult::Failed;
    }
}

bool SerialPort::write(const std::uint8_t* bytes, std::size_t n, int timeoutMs) {
    if (fd_ < 0) return false;
    std::size_t done = 0;
    while (done < n) {
        const ssize_t w = ::write(fd_, bytes + done, n - done);
        if (w > 0) {
            done += std::size_t(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            error_ = systemText();
            return false;
        }
        pollfd p{fd_, POLLOUT, 0};
        // The timeout covers each wait for room, not the whole write; a poll that reports no ready
        // descriptor ends the write.
        if (::poll(&p, 1, timeoutMs) <= 0) {
            error_ = QStringLiteral("Write timed out");
            return false;
        }
    }
    return true;
}
