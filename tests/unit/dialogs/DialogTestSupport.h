#pragma once
#include "app/TfmMain.h"
#include "device/LCmd.h"
#include "platform/Environment.h"
#include "tests/RecordingEnvironment.h"
#include "tests/RecordingMain.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

// Installs a RecordingMain as fmMain for the life of the guard.
struct MainGuard {
    std::unique_ptr<RecordingMain> main = std::make_unique<RecordingMain>();
    MainGuard() { fmMain = main.get(); }
    ~MainGuard() { fmMain = nullptr; }
};

// Runs modal dialogs by a script: shows the dialog, lets the script act on it, and returns
// the dialog's result instead of entering a nested event loop.
class ScriptedEnvironment : public RecordingEnvironment {
public:
    std::function<void(QDialog&)> script;
    int modalRuns = 0;

    int runModal(QDialog& dialog) override {
        ++modalRuns;
        modals.push_back(dialog.objectName());
        dialog.setResult(0);
        dialog.show();
        if (script) script(dialog);
        if (dialog.isVisible()) dialog.reject();
        return dialog.result();
    }
};

// Installs a ScriptedEnvironment for the life of the guard.
struct EnvironmentGuard {
    ScriptedEnvironment* env;
    EnvironmentGuard() {
        auto e = std::make_unique<ScriptedEnvironment>();
        env = e.get();
        Environment::set(std::move(e));
    }
    ~EnvironmentGuard() { Environment::set(nullptr); }
};
