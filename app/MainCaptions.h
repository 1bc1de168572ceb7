#pragma once
#include <QString>

#include <functional>
#include <vector>

// The captions the main window re-sets when the language changes, as data, in the order
// they are applied: menu items, the preset number label, the buttons, the gain strips and
// the block diagram. Controls are named by their objectName on the main window (menu items
// included). Dialogs and editor windows caption themselves and are not listed.

enum class CaptionSource {
    Fixed,        // always the text of key
    ByConnected,  // key while the user interface is connected, otherKey otherwise
    ByButtonDown, // key while `button` is down, otherKey otherwise
    PresetNumber, // text of key followed by the current preset number (presetNumberText)
};

struct CaptionRule {
    QString control;                // objectName of the captioned control
    const char* key = nullptr;      // text key (the key used when the condition holds)
    const char* otherKey = nullptr; // key when the condition does not hold
    QString button;                 // ByButtonDown: objectName of the button whose state decides
    CaptionSource source = CaptionSource::Fixed;
};

// What the conditional captions depend on at the moment of the switch.
struct MainCaptionState {
    bool connected = false;                                  // TfmMain::Connected is 1
    int currentPreset = 0;                                   // TfmMain::CurrentPreset
    std::function<bool(const QString& button)> isButtonDown; // may be empty: every button up
};

namespace MainCaptions {

// Every captioned control of the main window, in application order; built once.
const std::vector<CaptionRule>& rules();

// The caption a rule gives under state, looking texts up with translate.
QString textFor(const CaptionRule& rule, const MainCaptionState& state,
                const std::function<QString(const QString& key)>& translate);

// The preset number label: presetText followed by " U%02d" of preset when it is 1 or more,
// else " F%02d" (a factory or unsaved state shows " F00").
QString presetNumberText(const QString& presetText, int preset);

// The language value a language menu item selects by its Tag: 0 "ChineseGB", 2 "English";
// any other Tag selects nothing (empty string).
QString languageForTag(int tag);

} // namespace MainCaptions
