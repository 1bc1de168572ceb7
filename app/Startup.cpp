/*
 * Sets up the application object and builds every form. Each event runs through RunGuarded, so an
 * exception shows a message instead of ending the program. CreateForms makes the main window,
 * starts the splash, then creates each form in a fixed order as the main window's child. It
 * records every global pointer so that ClearFormGlobals, installed as DestroyHook, nulls them all.
 * RunEditor runs that factory and the event loop, shows any exception that escapes and destroys
 * whatever forms were built.
 */
#include "app/Startup.h"
#include "app/SplashScreen.h"
#include "app/StartupEvents.h"
#include "app/TfmMain.h"
#include "device/Constants.h"
#include "device/LUnitControl.h"
#include "dialogs/PresetLists.h"
#include "dialogs/TfmAbout.h"
#include "dialogs/TfmChNameList.h"
#include "dialogs/TfmChannelName.h"
#include "dialogs/TfmCopy.h"
#include "dialogs/TfmExit.h"
#include "dialogs/TfmHidData.h"
#include "dialogs/TfmInformation.h"
#include "dialogs/TfmLockPassWord.h"
#include "dialogs/TfmLockSetup.h"
#include "dialogs/TfmMemo.h"
#include "dialogs/TfmNetwork.h"
#include "dialogs/TfmNetworkSetup.h"
#include "dialogs/TfmProcess.h"
#include "dialogs/TfmRecallPreset.h"
#include "dialogs/TfmRs232Code.h"
#include "dialogs/TfmRs232CodeEnglish.h"
#include "dialogs/TfmStoreName.h"
#include "dialogs/TfmStorePreset.h"
#include "dialogs/TfmTest.h"
#include "editors/dynamics/CompWindow.h"
#include "editors/dynamics/GateWindow.h"
#include "editors/dynamics/TfmInDelay.h"
#include "editors/dynamics/TfmLinkSel.h"
#include "editors/dynamics/TfmMatrix.h"
#include "editors/dynamics/TfmOutDelay.h"
#include "editors/eq/EqWindow.h"
#include "editors/eq/TfmPeqRst.h"
#include "platform/Environment.h"

#include <clocale>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

EditorApplication::EditorApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The C numeric locale keeps the decimal point a dot in C and C++ number formatting and
    // parsing, whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    SetApplicationIdentity();
}

void SetApplicationIdentity() {
    QCoreApplication::setApplicationName(ApplicationTitle);
    // Without one, the settings would land under "Unknown Organization".
    QCoreApplication::setOrganizationName(OrganizationName);
}

bool RunGuarded(const std::function<bool()>& deliver) {
    try {
        return deliver();
    } catch (const std::exception& e) {
        Environment::get().showMessage(nullptr, ApplicationTitle, QString::fromUtf8(e.what()));
    } catch (...) {
        // An exception of unknown type has no text, so the box carries only the title.
        Environment::get().showMessage(nullptr, ApplicationTitle, QString());
    }
    // Reached only after an exception, so that event counts as not handled.
    return false;
}

namespace {
void showFatal(const QString& text) {
    Environment::get().showMessage(nullptr, ApplicationTitle, text);
}
} // namespace

int RunEditor(const std::function<std::unique_ptr<TfmMain>()>& createForms) {
    std::unique_ptr<TfmMain> main;
    try {
        main = createForms();
        main->show();
        const int rc = QApplication::exec();
        main.reset();
        return rc;
    } catch (const std::exception& e) {
        // The forms built so far are destroyed before the message box opens.
        main.reset();
        showFatal(QString::fromUtf8(e.what()));
    } catch (...) {
        main.reset();
        showFatal(QString());
    }
    // Reached only after an exception.
    return 0;
}

bool EditorApplication::notify(QObject* receiver, QEvent* event) {
    return RunGuarded([&] { return QApplication::notify(receiver, event); });
}

namespace {
// The globals CreateForms set, so that they can be cleared when the main window goes.
std::vector<std::function<void()>>& globalClearers() {
    // A function-local static is built on first use, so it exists before the first form is
    // created.
    static std::vector<std::function<void()>> clearers;
    return clearers;
}

// Clears the global pointers of every form (the main window is being destroyed).
void ClearFormGlobals() {
    for (auto& clear : globalClearers())
        clear();
    // Emptied after running, so a later call does not clear the same globals again.
    globalClearers().clear();
}

// Builds a form owned by the main window; args are what the form is handed before its parent.
template <class Form, class... Args> void create(Form*& global, TfmMain* main, Args&&... args) {
    // The main window is passed last as the parent, so it owns the form and deletes it with
    // itself.
    global = new Form(std::forward<Args>(args)..., main);
    // Without this flag the form would be drawn inside the main window instead of as a window of
    // its own.
    global->setWindowFlag(Qt::Window, true);
    // The lambda refers to the global pointer variable itself, so the clearer nulls that variable
    // and not a copy.
    globalClearers().push_back([&global] { global = nullptr; });
    noteStartupEvent(global->objectName());
}
} // namespace

std::unique_ptr<TfmMain> CreateForms() {
    // Each call starts a fresh record, so repeated start-ups do not mix.
    clearStartupEvents();
    auto main = std::make_unique<TfmMain>();
    TfmMain* m = main.get();
    // The destructor runs this before the child forms are deleted, so the globals are null before
    // any form goes.
    m->DestroyHook = ClearFormGlobals;
    noteStartupEvent(m->objectName());

    auto* splash = new SplashScreen(m);
    m->SplashHook = [splash] { splash->hideIfShowing(); };
    splash->start();

    // What the windows are handed: the main window's services, the model, and the sink that
    // the windows which send a frame themselves send through.
    EditorServices& editorServices = *m;
    DialogServices& dialogServices = *m;
    ScanOwner& scanOwner = *m;
    CommandSink& sink = m->session().commands();
    LUnitControl& model = m->model();

    create(fmHidData, m, dialogServices);
    // The callback checks the global on every line, so once it is cleared, traffic lines are
    // dropped instead of reaching a deleted form.
    m->session().SetTrafficSink([](const QString& line) {
        if (fmHidData) fmHidData->AddLine(line);
    });
    create(fmMemo, m);
    create(fmAbout, m);
    create(fmInDelay, m, model, editorServices);
    create(fmOutDelay, m, model, editorServices);
    create(fmRs232Code, m);
    create(fmRs232CodeEnglish, m);
    create(fmChNameList, m, dialogServices);
    create(fmChannelName, m, dialogServices);
    create(fmCopy, m, editorServices);
    create(fmTest, m, model, dialogServices, sink);
    create(fmExit, m, dialogServices, sink);
    // After the question's run has ended, so that no modal run starts inside it.
    QObject::connect(fmExit, &QDialog::rejected, m, &TfmMain::ExitQuestionCancelled,
                     Qt::QueuedConnection);
    create(fmNetwork, m, scanOwner, dialogServices);
    create(fmNetworkSetup, m, dialogServices);
    create(fmProcess, m, dialogServices);
    create(fmInformation, m, dialogServices);
    create(fmLockPassWord, m, dialogServices, sink);
    // Called only after fmLockPassWord exists, because the prompt it watches must already be
    // created.
    m->watchUnlockPrompt();
    create(fmRecallPreset, m, dialogServices);
    create(fmStorePreset, m, dialogServices);
    create(fmStoreName, m, dialogServices);
    create(fmLinkSel, m, model, editorServices);
    create(fmLockSetup, m, dialogServices, sink);
    create(fmPeqRst, m, editorServices);
    create(fmPeqInA, m, model, sink, editorServices);
    create(fmPeqOut1, m, model, sink, editorServices);
    create(fmPeqOut2, m, model, sink, editorServices);
    create(fmPeqOut4, m, model, sink, editorServices);
    create(fmPeqOut3, m, model, sink, editorServices);
    create(fmPeqOut5, m, model, sink, editorServices);
    create(fmGateInA, m, model, editorServices);
    create(fmGateInB, m, model, editorServices);
    create(fmPeqInB, m, model, sink, editorServices);
    create(fmPeqOut6, m, model, sink, editorServices);
    create(fmCompOut1, m, model, editorServices);
    create(fmCompOut2, m, model, editorServices);
    create(fmCompOut3, m, model, editorServices);
    create(fmCompOut4, m, model, editorServices);
    create(fmCompOut5, m, model, editorServices);
    create(fmCompOut6, m, model, editorServices);
    create(fmMatrix, m, model, editorServices);
    m->model().SetPresetListView(&PresetLists::instance());
    return main;
}
