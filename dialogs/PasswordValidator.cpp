#include "dialogs/PasswordValidator.h"
#include "platform/EditBox.h"
#include "platform/TextCodec.h"

QValidator::State PasswordValidator::validate(QString& input, int&) const {
    for (QChar& c : input) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u > 0x7E) return Invalid;
        if (u >= 'a' && u <= 'z') c = QChar(char16_t(u - 'a' + 'A'));
    }
    return Acceptable;
}

EditBox* CreatePasswordBox(QWidget* parent, const QRect& geometry) {
    auto* box = new EditBox(parent);
    box->setObjectName("edName");
    box->setGeometry(geometry);
    box->setMaxLength(int(TextCodec::PasswordSize));
    box->setEchoMode(QLineEdit::Password);
    box->setValidator(new PasswordValidator(box));
    return box;
}
