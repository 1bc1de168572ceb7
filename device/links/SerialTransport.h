#pragma once
#include "device/links/LinkTransport.h"
#include "platform/SerialPort.h"

// The serial port as the serial link processor's transport.
class SerialTransport : public LinkTransport {
public:
    // Opens the port; on failure isOpen() is false and errorString() says why.
    SerialTransport(const QString& path, unsigned baud, int byteSize, int parity, int stopBits);

    bool isOpen() const { return port_.isOpen(); }
    QString errorString() const { return port_.errorString(); }

    int readFd() override { return port_.fd(); }
    ReadResult read(BSTM& out) override;
    // A serial write that fails or times out is covered by the re-sends and LINK_NO_REPLY.
    WriteResult write(const std::uint8_t* bytes, int n) override;
    void close() override { port_.close(); }

private:
    SerialPort port_;
};
