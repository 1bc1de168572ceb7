#include "session/TrafficLine.h"

#include "device/McsCodes.h"
#include "device/links/HidReport.h"
#include "device/links/LinkOwner.h"
#include "device/links/LinkProcessor.h"

#include <algorithm>

namespace TrafficLine {

namespace {
constexpr int CodeByte = 5;      // frame byte holding the command code
constexpr int LengthByte = 4;    // frame byte holding the payload length + 1
constexpr int FrameOverhead = 8; // frame bytes besides those counted by the length byte
constexpr int PayloadStart = 6;  // frame byte holding payload byte 0
constexpr int PasswordBytes = 4; // characters of a panel-lock code

// Frame index of the first password character; -1 when the frame carries none.
int passwordStart(const std::uint8_t* frame, int n) {
    if (!frame || n <= CodeByte || frame[0] != 0x10 || frame[1] != 0x02) return -1;
    switch (frame[CodeByte]) {
    case Mcs::PASS_SUBMIT:
        return PayloadStart + 1; // after the kind byte
    case Mcs::SET_LOCK:
        return PayloadStart;
    default:
        return -1;
    }
}
} // namespace

QString format(const char* prefix, const std::uint8_t* bytes, int n) {
    QString line = QString::fromLatin1(prefix);
    line.reserve(line.size() + 3 * std::max(n, 0));
    for (int i = 0; bytes && i < n; ++i)
        line += QString::asprintf("%02X ", unsigned(bytes[i]));
    return line;
}

bool isMaskedByte(const std::uint8_t* frame, int n, int index) {
    const int start = passwordStart(frame, n);
    if (start < 0 || index < 0 || index >= n) return false;
    if (index >= start && index < start + PasswordBytes) return true;
    const int checksum = int(frame[LengthByte]) + FrameOverhead - 1;
    return index == checksum;
}

QString formatWritten(const QString& head, const std::uint8_t* frame, int n) {
    QString line = head;
    line.reserve(line.size() + 3 * std::max(n, 0));
    for (int i = 0; frame && i < n; ++i)
        line += isMaskedByte(frame, n, i) ? QString::fromLatin1(MaskedByte)
                                          : QString::asprintf("%02X ", unsigned(frame[i]));
    return line;
}

int framedCount(const std::uint8_t* bytes, int n) {
    if (!bytes || n <= 0) return 0;
    if (n <= LengthByte) return n;
    const int framed = int(static_cast<std::int8_t>(bytes[LengthByte])) + FrameOverhead;
    return std::clamp(framed, 0, n);
}

QString linkLine(LinkMedium medium, LinkTraffic traffic, const std::uint8_t* bytes, int n) {
    const bool read = traffic == LinkTraffic::Read;
    switch (medium) {
    case LinkMedium::Serial:
        if (read) return format("COM R ", bytes, n);
        return formatWritten("COM W ", bytes, n);
    case LinkMedium::Usb: {
        // The report ID, two spaces, then the frame bytes.
        const unsigned reportId = read ? HidReport::InputReportId : HidReport::OutputReportId;
        if (read) return QString::asprintf("USB R %02X  ", reportId) + format("", bytes, n);
        return formatWritten(QString::asprintf("USB W %02X  ", reportId), bytes, n);
    }
    case LinkMedium::Net:
        if (read) return format("NET R ", bytes, framedCount(bytes, n));
        return formatWritten(traffic == LinkTraffic::Rewritten ? "NET RW " : "NET W ", bytes, n);
    }
    return {};
}

} // namespace TrafficLine
