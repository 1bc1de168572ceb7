/*
 * Lays out the shared lock-code form: a caption label, the code box and OK, with Enter in the code
 * box running OK.
 */
#include "dialogs/LockCodeDialog.h"

#include "dialogs/PasswordValidator.h"
#include "platform/BitmapButton.h"

#include <QLabel>

namespace {
constexpr int FormWidth = 280;  // px, client area
constexpr int FormHeight = 150; // px
} // namespace

LockCodeDialog::LockCodeDialog(const char* objectName, const char* captionKey,
                               std::span<const ControlCaption> captions, const Translator& texts,
                               QWidget* parent)
    : DialogShell(objectName, QSize(FormWidth, FormHeight), captionKey, captions, texts, parent) {
    lblLockPassword = new QLabel(this);
    lblLockPassword->setObjectName("lblLockPassword");
    lblLockPassword->setGeometry(20, 20, FormWidth - 40, 24);
    edName = CreatePasswordBox(this, QRect(20, 52, FormWidth - 40, 24));
    // The lambda drops the modifiers, so Enter with any modifier also runs OK.
    connect(edName, &EditBox::keyDown, this,
            [this](int key, Qt::KeyboardModifiers) { edNameKeyDown(key); });
    btnOK = makeButton("btnOK", QRect(30, FormHeight - 46, 90, 30));
    // Connecting the pure virtual slot makes each click run the derived dialog's override.
    connect(btnOK, &BitmapButton::clicked, this, &LockCodeDialog::RzBmpButton1Click);
}

void LockCodeDialog::edNameKeyDown(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) RzBmpButton1Click();
}

QRect LockCodeDialog::cancelGeometry() {
    // For a width of 280 this gives x = 160, ending 30 px from the right, as OK starts 30 px from
    // the left.
    return QRect(FormWidth - 120, FormHeight - 46, 90, 30);
}

void LockCodeDialog::offerCode(const QString& text) {
    edName->setText(text);
    edName->setFocus();
    // With everything selected, typing replaces the offered code.
    edName->selectAll();
}
