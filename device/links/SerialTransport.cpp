/*
 * Reads and writes the link's bytes through the serial port, turning the port's read outcome into
 * the transport's result codes.
 */
#include "device/links/SerialTransport.h"

#include "device/links/LinkCodes.h"

namespace {
constexpr std::size_t ReadBytes = 1024; // bytes taken from the port per read
} // namespace

SerialTransport::SerialTransport(const QString& path, unsigned baud, int byteSize, int parity,
                                 int stopBits) {
    port_.open(path, baud, byteSize, parity, stopBits);
}

LinkTransport::ReadResult SerialTransport::read(BSTM& out) {
    const std::size_t start = out.size();
    // The buffer grows by ReadBytes and shrinks back to what arrived, so bytes already in out are
    // kept and new ones appended.
    out.resize(start + ReadBytes);
    std::size_t count = 0;
    const auto result = port_.read(out.data() + start, ReadBytes, count);
    out.resize(start + count);
    switch (result) {
    case SerialPort::ReadResult::Data:
        return ReadResult::Data;
    case SerialPort::ReadResult::Nothing:
        return ReadResult::Nothing;
    case SerialPort::ReadResult::Failed:
        // A failure, and any value the switch does not name, ends as Failed.
        break;
    }
    return ReadResult::Failed;
}

LinkTransport::WriteResult SerialTransport::write(const std::uint8_t* bytes, int n) {
    if (n <= 0) return WriteResult::Skipped;
    // The port's own outcome is not inspected; Written is returned whenever n is positive.
    port_.write(bytes, std::size_t(n), LinkTiming::SerialWriteTimeoutMs);
    return WriteResult::Written;
}
