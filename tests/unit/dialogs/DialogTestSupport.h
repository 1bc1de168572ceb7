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
