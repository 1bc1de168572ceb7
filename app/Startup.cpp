#include "app/Startup.h"
#include "app/Constants.h"
#include "app/TfmMain.h"
#include "device/LUnitControl.h"
#include "dialogs/PresetLists.h"
#include "dialogs/TfmAbout.h"
#include "dialogs/TfmExit.h"
#include "dialogs/TfmInformation.h"
#include "dialogs/TfmMemo.h"
#include "dialogs/TfmNetwork.h"
#include "dialogs/TfmProcess.h"
#include "dialogs/TfmRecallPreset.h"
#include "dialogs/TfmRs232Code.h"
#include "dialogs/TfmRs232CodeEnglish.h"
#include "dialogs/TfmStoreName.h"
#include "dialogs/TfmStorePreset.h"
#include "platform/Environment.h"

#include <clocale>
#include <exception>
#include <functional>
#include <vector>

EditorApplication::EditorApplication(int& argc, char** argv) : QApplication(argc, argv) {
    std::setlocale(LC_NUMERIC, "C");
    setApplicationName(ApplicationTitle);
}

bool EditorApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        Environment::get().showMessage(nullptr, ApplicationTitle, QString::fromUtf8(e.what()));
    } catch (...) {
        Environment::get().showMessage(nullptr, ApplicationTitle, QString());
    }
    return false;
}

namespace {
// The globals CreateForms set, so that they can be cleared when the main window goes.
std::vector<std::function<void()>>& globalClearers() {
    static std::vector<std::function<void()>> clearers;
    return clearers;
}

template <class Form> void create(Form*& global, TfmMain* main) {
    global = new Form(main);
    global->setWindowFlag(Qt::Window, true);
    globalClearers().push_back([&global] { global = nullptr; });
}
} // namespace

void ClearFormGlobals() {
    for (auto& clear : globalClearers()) clear();
    globalClearers().clear();
    fmMain = nullptr;
}

std::unique_ptr<TfmMain> CreateForms() {
    auto main = std::make_unique<TfmMain>();
    fmMain = main.get();
    TfmMain* m = main.get();
    create(fmMemo, m);
    create(fmAbout, m);
    create(fmRs232Code, m);
    create(fmRs232CodeEnglish, m);
    create(fmExit, m);
    create(fmNetwork, m);
    create(fmProcess, m);
    create(fmInformation, m);
    create(fmRecallPreset, m);
    create(fmStorePreset, m);
    create(fmStoreName, m);
    m->Model->SetPresetListView(&PresetLists::instance());
    return main;
}
