/*
 * Sets the visible text of named child controls, translating "SID_" keys through the Translator
 * and passing other entries through unchanged.
 */
#include "dialogs/ControlCaptions.h"

#include "platform/BitmapButton.h"
#include "services/Translator.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace ControlCaptions {

QString textOf(const Translator& texts, const char* key) {
    const QString k = QString::fromUtf8(key);
    // Only the prefix decides: a key without "SID_" is shown as written.
    return k.startsWith("SID_") ? texts.Translate(k) : k;
}

bool setText(QWidget& window, const QString& control, const QString& text) {
    QWidget* w = window.findChild<QWidget*>(control);
    // A missing child gives null, every cast fails and false is returned. BitmapButton is tested
    // before the generic button so that its own caption setter is used.
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(text);
    else if (auto* bitmap = qobject_cast<BitmapButton*>(w))
        bitmap->setCaption(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(text);
    else if (auto* box = qobject_cast<QGroupBox*>(w))
        box->setTitle(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(text);
    else
        return false;
    return true;
}

void apply(QWidget& window, const Translator& texts, std::span<const ControlCaption> captions) {
    for (const ControlCaption& c : captions)
        setText(window, QString::fromUtf8(c.control), textOf(texts, c.key));
}

} // namespace ControlCaptions
