#include "dialogs/PasswordValidator.h"

QValidator::State PasswordValidator::validate(QString& input, int&) const {
    for (QChar& c : input) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u > 0x7E) return Invalid;
        if (u >= 'a' && u <= 'z') c = QChar(char16_t(u - 'a' + 'A'));
    }
    return Acceptable;
}
