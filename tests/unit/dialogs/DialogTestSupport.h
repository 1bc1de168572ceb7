#pragma once
#include "app/TfmMain.h"
#include "device/LCmd.h"
#include "platform/Environment.h"
#include "tests/RecordingEnvironment.h"
#include "tests/RecordingMain.h"
#include "tests/integration/TypeText.h"

#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// A RecordingMain for the life of the guard.
struct MainGuard {
    std::unique_ptr<RecordingMain> main = std::make_unique<RecordingMain>();
};

// Installs a recording environment that runs modal dialogs by a script (shows the dialog,
// lets the script act on it, and returns the dialog's result instead of entering a nested
// event loop) for the life of the guard.
struct EnvironmentGuard {
    RecordingEnvironment* env;
    EnvironmentGuard() {
        auto e = std::make_unique<RecordingEnvironment>();
        e->modal = RecordingEnvironment::Modal::Script;
        env = e.get();
        Environment::set(std::move(e));
    }
    ~EnvironmentGuard() { Environment::set(nullptr); }
};

// Text typed or pasted into a name box at a caret, and what the box shows after it: the name
// boxes take only what the processor stores.
struct NameBoxEntry {
    QString start; // the box's text before
    int caret;
    bool paste; // with Ctrl+V, else typed
    QString input;
    QString shown;
    int shownCaret;
};

// Puts the caret of a box already holding entry.start, types or pastes entry.input there, and
// checks what the box shows.
inline void enterName(QLineEdit* box, const NameBoxEntry& entry) {
    box->setCursorPosition(entry.caret);
    if (entry.paste)
        pasteText(box, entry.input);
    else
        typeText(box, entry.input);
    EXPECT_EQ(box->text(), entry.shown);
    EXPECT_EQ(box->cursorPosition(), entry.shownCaret);
}
