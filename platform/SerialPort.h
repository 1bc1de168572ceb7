#pragma once
#include <QString>

#include <cstddef>
#include <cstdint>

// A serial port on POSIX termios: raw 8-bit bytes, no flow control, non-blocking, opened
// exclusively (TIOCEXCL) so that no second program writes into the same line.
//
// Parity and stop bits take the Windows DCB numbering the link code passes on:
// parity 0 none, 1 odd, 2 even, 3 mark, 4 space; stop bits 0 one, 1 one and a half
// (refused: termios has none), 2 two.
class SerialPort {
public:
    enum class ReadResult { Data, Nothing, Failed };

    // Line settings in that numbering.
    static constexpr int EightDataBits = 8; // byte size
    static constexpr int NoParity = 0;      // parity
    static constexpr int OneStopBit = 0;    // stop bits

    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the device at path and sets the line. Returns false with errorString() set
    // when the port is missing, busy, not a terminal or the settings are refused.
    bool open(const QString& path, unsigned baud, int byteSize, int parity, int stopBits);
    // Discards unsent and unread bytes, then closes. Safe when closed.
    void close();
    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Appends up to max waiting bytes to out. Failed when the port went away or failed.
    ReadResult read(std::uint8_t* out, std::size_t max, std::size_t& count);
    // Writes all n bytes, waiting at most timeoutMs for room in the output buffer.
    bool write(const std::uint8_t* bytes, std::size_t n, int timeoutMs);
    // Discards unsent and unread bytes.
    void purge();

    QString errorString() const { return error_; }

    // The termios speed for a baud rate, or 0 when termios has none.
    static unsigned speedFor(unsigned baud);

private:
    bool fail(const QString& what);

    int fd_ = -1;
    QString error_;
};
