#pragma once
#include <QString>

#include <span>

class QWidget;
class Translator;

// A control of a window and the text key of its caption.
struct ControlCaption {
    const char* control; // objectName of a child of the window
    const char* key;     // a "SID_" key, or a fixed text that is not translated
};

namespace ControlCaptions {

// The text a caption entry shows: the key's text in the current language, or the entry
// itself when it is a fixed text (no "SID_" prefix).
QString textOf(const Translator& texts, const char* key);

// Sets the text of the named child: a label's text, a button's caption, a group box's
// title. Returns false when no such child exists (a window may not hold every control).
bool setText(QWidget& window, const QString& control, const QString& text);

// Captions every control of the list that the window holds, in list order.
void apply(QWidget& window, const Translator& texts, std::span<const ControlCaption> captions);

} // namespace ControlCaptions
