#pragma once
#include <QString>

class QDialog;

// Enter and Escape in the house dialogs, as the platform's own dialogs treat them: Enter
// presses the focused button, else the dialog's default button; Escape presses its cancel
// button. The picture buttons are no push buttons, so QDialog's own default-button handling
// never finds them; this gives every dialog its two buttons from one table.
namespace DialogKeys {

struct Buttons {
    const char* dialog;        // the dialog's objectName
    const char* defaultButton; // pressed by Enter; null: Enter presses nothing
    const char* cancelButton;  // pressed by Escape; null: Escape closes as QDialog does
    // Edit boxes that take their value on Enter keep the key to themselves unless this is
    // set; where a dialog's box clicks OK on Enter itself, a second press would run OK twice.
    bool enterFromEdits;
    // The question and message boxes start each showing on their default button, as the
    // platform's own do; the others keep the focus where the user left it.
    bool startOnDefault = false;
};

// The row of a dialog, or null when the dialog keeps Qt's own keys.
const Buttons* buttonsOf(const QString& dialogName);

// Gives the dialog the keys of its row (found by its objectName when a key comes or the
// dialog shows, so it may be called before the buttons are built). A dialog without a row is
// left alone.
void attach(QDialog& dialog);

} // namespace DialogKeys
