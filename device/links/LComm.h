#pragma once
#include "device/links/LinkProcessor.h"

#include <QString>

// The serial link: the processor's frames over a serial port at 115200 8N1.
class LComm : public LinkProcessor {
public:
    // Opens the port at path (for example "/dev/ttyUSB0") exclusively and starts the
    // worker. Baud rates 1200 to 128000 that termios supports are taken; byte size,
    // parity and stop bits use the Windows numbering (8, 0 none, 0 one stop bit).
    // Returns false, with ErrorString() set, when the arguments are refused, the port
    // cannot be opened or set, or this link was opened before.
    bool Open(const QString& path, unsigned baud = 115200, int byteSize = 8, int parity = 0,
              int stopBits = 0);
    // The program does not show it (a scan moves on to the next port); tests print it.
    QString ErrorString() const { return error_; }

protected:
    explicit LComm(LinkOwner& owner) : LinkProcessor(owner, LinkMedium::Serial) {}

private:
    QString error_;
};
