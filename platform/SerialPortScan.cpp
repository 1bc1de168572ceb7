/*
 * Builds the sorted list of serial ports by walking the tty class directory. An entry counts only
 * when it has a device link, and a ttyS entry is also dropped when its UART type reads as unknown.
 * The type comes first from the entry's sysfs type file and, when that is missing or not a number,
 * from TIOCGSERIAL on the device node opened non-blocking. Sorting splits off each name's trailing
 * digits so that they compare as numbers.
 */
#include "platform/SerialPortScan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr int PortUnknown = 0; // PORT_UNKNOWN: an 8250 node with no UART

// The UART type of a ttyS node: from sysfs when it says, else from TIOCGSERIAL; -1 when
// neither tells.
int uartType(const QString& classEntry, const QString& devPath) {
    QFile typeFile(classEntry + QStringLiteral("/type"));
    if (typeFile.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const int type = QString::fromLatin1(typeFile.readAll()).trimmed().toInt(&ok);
        if (ok) return type;
    }
    const int fd =
        ::open(devPath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // A node that cannot be opened (busy, no permission) gives -1, which is not PortUnknown, so
    // the port stays listed.
    if (fd < 0) return -1;
    serial_struct info{};
    const int type = ::ioctl(fd, TIOCGSERIAL, &info) == 0 ? info.type : -1;
    ::close(fd);
    return type;
}

// Splits "ttyUSB12" into "ttyUSB" and 12 (-1 without a number).
std::pair<QString, long long> splitName(const QString& name) {
    int i = int(name.size());
    while (i > 0 && name.at(i - 1).isDigit())
        --i;
    const QString digits = name.mid(i);
    bool ok = false;
    // A name without trailing digits leaves digits empty, toLongLong fails and the number is -1,
    // so "ttyS" sorts before "ttyS0".
    const long long n = digits.toLongLong(&ok);
    return {name.left(i), ok ? n : -1};
}

} // namespace

bool serialPortNameLess(const QString& a, const QString& b) {
    const auto [pa, na] = splitName(a);
    const auto [pb, nb] = splitName(b);
    if (pa != pb) return pa < pb;
    if (na != nb) return na < nb;
    // Equal prefix and number, as with "ttyS01" and "ttyS1", fall back to the full names so that
    // the order stays strict.
    return a < b;
}

std::vector<SerialPortInfo> scanSerialPorts(const QString& ttyClassDir, const QString& devDir) {
    std::vector<SerialPortInfo> ports;
    const QDir dir(ttyClassDir);
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& name : names) {
        const QString entry = dir.filePath(name);
        if (!QFileInfo::exists(entry + QStringLiteral("/device"))) continue;
        const QString path = devDir + QLatin1Char('/') + name;
        if (name.startsWith(QLatin1String("ttyS")) && uartType(entry, path) == PortUnknown)
            continue;
        ports.push_back({name, path});
    }
    std::sort(ports.begin(), ports.end(), [](const SerialPortInfo& a, const SerialPortInfo& b) {
        return serialPortNameLess(a.name, b.name);
    });
    return ports;
}
