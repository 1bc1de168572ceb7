/*
 * Opens the serial link. It checks the arguments, refuses a second open, builds a serial transport
 * and starts the link on it. Any refusal leaves its reason in error_, and success clears it.
 */
#include "device/links/LComm.h"

#include "device/links/SerialTransport.h"

namespace {
constexpr unsigned MinBaud = 1200;   // slowest rate taken
constexpr unsigned MaxBaud = 128000; // fastest rate taken (termios stops at 115200)
} // namespace

bool LComm::Open(const QString& path, unsigned baud, int byteSize, int parity, int stopBits) {
    // This runs before the open-link test, so bad arguments report as invalid even while a link is
    // open.
    if (path.isEmpty() || baud < MinBaud || baud > MaxBaud) {
        error_ = QStringLiteral("Invalid port or baud rate");
        return false;
    }
    if (IsOpen()) {
        error_ = QStringLiteral("Link already open");
        return false;
    }
    // The transport opens the port when it is constructed, and if that fails, its own error text
    // is kept.
    auto transport = std::make_unique<SerialTransport>(path, baud, byteSize, parity, stopBits);
    if (!transport->isOpen()) {
        error_ = transport->errorString();
        return false;
    }
    if (!openTransport(std::move(transport))) {
        error_ = QStringLiteral("Link cannot be started");
        return false;
    }
    error_.clear();
    return true;
}
