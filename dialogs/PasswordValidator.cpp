/*
 * Builds the lock dialogs' code box. It is an EditBox masked with '*' through a proxy style,
 * capped at the password size, and filtered by a validator that keeps printable ASCII and
 * upper-cases letters.
 */
#include "dialogs/PasswordValidator.h"
#include "platform/EditBox.h"
#include "platform/TextCodec.h"

#include <QProxyStyle>

namespace {
// The application's style, but with '*' as the password character.
class PasswordStarStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
} // namespace

// Any character outside space..'~' refuses the whole edit, so it never shows. Lower-case letters
// are rewritten in place, which keeps the length and so leaves the cursor position valid. An empty
// box counts as Acceptable.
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
    // Each hidden character shows as '*', not as the style's dot.
    auto* stars = new PasswordStarStyle;
    // Parented to the box so the style is deleted with it, since setStyle does not take ownership.
    stars->setParent(box);
    box->setStyle(stars);
    box->setValidator(new PasswordValidator(box));
    return box;
}
