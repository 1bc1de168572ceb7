/*
 * Reads the ID/IP dialog's box texts as whole numbers. It then either clamps them into the text a
 * box shows or folds them into the device ID or the packed address. A box that does not read as a
 * number falls back to the value passed in as current.
 */
#include "dialogs/NetworkSetupRules.h"

namespace NetworkSetupRules {

namespace {
// Blanks around the digits are ignored, so " 12 " reads as 12. An empty box, a sign alone, or text
// with any other character such as "1a" gives nullopt.
std::optional<int> numberIn(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}
} // namespace

// A value in range hands back the text exactly as typed, so "007" stays "007"; a negative number
// shows "0".
QString clampOctetText(const QString& text, int current) {
    const std::optional<int> value = numberIn(text);
    if (!value) return QString::number(current);
    if (*value > OctetMax) return QString::number(OctetMax);
    if (*value < 0) return QString::number(0);
    return text;
}

QString clampIdText(const QString& text, int current) {
    const std::optional<int> value = numberIn(text);
    if (!value) return QString::number(current);
    if (*value > IdMax) return QString::number(IdMax);
    if (*value < IdMin) return QString::number(IdMin);
    return text;
}

std::optional<int> typedId(const QString& text) {
    const std::optional<int> value = numberIn(text);
    if (!value || *value < IdMin || *value > IdMax) return std::nullopt;
    return value;
}

std::uint32_t typedAddress(const std::array<QString, 4>& boxes, std::uint32_t current) {
    std::uint32_t address = 0;
    for (int i = 0; i < 4; ++i) {
        const std::optional<int> value = numberIn(boxes[i]);
        // Taking the remainder twice keeps negatives in range: -1 gives ((-1 % 256) + 256) % 256 =
        // 255, and 300 gives 44.
        const int octet =
            value ? ((*value % OctetModulus) + OctetModulus) % OctetModulus : octetOf(current, i);
        address |= std::uint32_t(octet) << (8 * i);
    }
    return address;
}

// Index 2, for example, shifts right by 16 bits and keeps the low 8.
int octetOf(std::uint32_t address, int index) {
    return int((address >> (8 * index)) & 0xFF);
}

} // namespace NetworkSetupRules
