#pragma once
#include "platform/Environment.h"

#include <QString>
#include <vector>

// Lists the serial ports of the machine from the kernel's tty class directory: every
// entry backed by a real device, except the legacy 8250 nodes that have no UART behind
// them (type PORT_UNKNOWN), which the kernel creates whether or not a port exists.
// Sorted by name prefix, then by number ("ttyS2" before "ttyS10"); each is opened by
// its path under devDir. Roots are parameters so that a test can build a fake tree.
std::vector<SerialPortInfo>
scanSerialPorts(const QString& ttyClassDir = QStringLiteral("/sys/class/tty"),
                const QString& devDir = QStringLiteral("/dev"));

// True when name a sorts before name b: prefix first, then the trailing number.
bool serialPortNameLess(const QString& a, const QString& b);
