#include "app/Startup.h"
#include "app/SplashScreen.h"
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
#include <vector>

EditorApplication::EditorApplication(int& argc, char** argv) : QApplication(argc, argv) {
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
        Environment::get().showMessage(nullptr, ApplicationTitle, QString());
    }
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
        main.reset();
        showFatal(QString::fromUtf8(e.what()));
    } catch (...) {
        main.reset();
        showFatal(QString());
    }
    return 0;
}

bool EditorApplication::notify(QObject* receiver, QEvent* event) {
    return RunGuarded([&] { return QApplication::notify(receiver, event); });
}

namespace {
// The globals CreateForms set, so that they can be cleared when the main window goes.
std::vector<std::function<void()>>& globalClearers() {
    static std::vector<std::function<void()>> clearers;
    return clearers;
}

QStringList& events() {
    static QStringList list;
    return list;
}

template <class Form> void create(Form*& global, TfmMain* main) {
    global = new Form(main);
    global->setWindowFlag(Qt::Window, true);
    globalClearers().push_back([&global] { global = nullptr; });
    noteStartupEvent(global->objectName());
}
} // namespace

const QStringList& startupEvents() {
    return events();
}

void noteStartupEvent(const QString& event) {
    events().push_back(event);
}

void ClearFormGlobals() {
    for (auto& clear : globalClearers())
        clear();
    globalClearers().clear();
    fmMain = nullptr;
}

std::unique_ptr<TfmMain> CreateForms() {
    events().clear();
    auto main = std::make_unique<TfmMain>();
    fmMain = main.get();
    TfmMain* m = main.get();
    noteStartupEvent(m->objectName());

    auto* splash = new SplashScreen(m);
    m->SplashHook = [splash] { splash->hideIfShowing(); };
    splash->start();

    create(fmHidData, m);
    m->session().TrafficSink = [](const QString& line) {
        if (fmHidData) fmHidData->AddLine(line);
    };
    create(fmMemo, m);
    create(fmAbout, m);
    create(fmInDelay, m);
    create(fmOutDelay, m);
    create(fmRs232Code, m);
    create(fmRs232CodeEnglish, m);
    create(fmChNameList, m);
    create(fmChannelName, m);
    create(fmCopy, m);
    create(fmTest, m);
    create(fmExit, m);
    create(fmNetwork, m);
    create(fmNetworkSetup, m);
    create(fmProcess, m);
    create(fmInformation, m);
    create(fmLockPassWord, m);
    create(fmRecallPreset, m);
    create(fmStorePreset, m);
    create(fmStoreName, m);
    create(fmLinkSel, m);
    create(fmLockSetup, m);
    create(fmPeqRst, m);
    create(fmPeqInA, m);
    create(fmPeqOut1, m);
    create(fmPeqOut2, m);
    create(fmPeqOut4, m);
    create(fmPeqOut3, m);
    create(fmPeqOut5, m);
    create(fmGateInA, m);
    create(fmGateInB, m);
    create(fmPeqInB, m);
    create(fmPeqOut6, m);
    create(fmCompOut1, m);
    create(fmCompOut2, m);
    create(fmCompOut3, m);
    create(fmCompOut4, m);
    create(fmCompOut5, m);
    create(fmCompOut6, m);
    create(fmMatrix, m);
    m->Model->SetPresetListView(&PresetLists::instance());
    return main;
}
