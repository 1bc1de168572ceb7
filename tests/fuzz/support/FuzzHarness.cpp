#include "tests/fuzz/support/FuzzHarness.h"

#include "app/Startup.h"
#include "app/TfmMain.h"
#include "device/LCmd.h"
#include "device/LUnitControl.h"
#include "tests/EnsureIsolated.h"
#include "tests/fuzz/support/FuzzEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace FuzzHarness {
namespace {
int appArgc = 1;
char appName[] = "zx417-fuzz";
char* appArgv[] = {appName, nullptr};

FuzzEnvironment* env = nullptr;
// Never destroyed: libFuzzer ends the process with exit(), and the forms' registry, a
// static of its own, may be gone by then.
TfmMain* main = nullptr;
std::unique_ptr<QTemporaryDir> scratch;

// Millions of runs would repeat the offscreen platform's warnings; only the serious
// messages are printed.
void seriousMessagesOnly(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}
} // namespace

void start(int* argc, char*** argv, bool mainWindow) {
    EnsureIsolatedNetwork(*argc, *argv);
    qInstallMessageHandler(seriousMessagesOnly);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(appArgc, appArgv); // lives as long as the process
    std::setlocale(LC_NUMERIC, "C");
    auto recording = std::make_unique<FuzzEnvironment>();
    env = recording.get();
    Environment::set(std::move(recording));
    scratch = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/zx417-fuzz-XXXXXX");
    if (!mainWindow) return;
    main = CreateForms().release();
    main->tmStartConnect->stop(); // no port scan: a target drives the window itself
    resetMain();
}

TfmMain& mainWindow() {
    return *main;
}

FuzzEnvironment& environment() {
    return *env;
}

void resetMain() {
    TfmMain& m = *main;
    m.session().ComLink.reset();
    m.session().UsbLink.reset();
    m.session().NetLink.reset();
    m.session().ClearPendingChains();
    m.session().Online = 0;
    m.session().Connected = 0;
    m.session().Connecting = 0;
    m.BulkUpdate = 0;
    m.session().CurrentPreset = 0;
    for (QTimer* t : m.findChildren<QTimer*>())
        t->stop();
    // Notices the closed links posted are of an older generation and change nothing.
    QCoreApplication::processEvents();
    for (QTimer* t : m.findChildren<QTimer*>())
        t->stop();
    env->openPath.clear();
    env->modals.clear();
    env->messages.clear();
    env->connects.clear();
    env->refusedConnects.clear();
}

LNetProc& openLink() {
    TfmMain& m = *main;
    m.session().NetLink = std::make_unique<LNetProc>(m);
    require(m.session().NetLink->Open(), "cannot open the Ethernet link");
    m.session().SetLinkPollPause(1);
    return *m.session().NetLink;
}

FileRun openFileOnline(const std::string& name, std::span<const std::uint8_t> bytes,
                       void (TfmMain::*click)()) {
    TfmMain& m = *main;
    resetMain();
    m.session().Online = 1;
    m.session().Connected = 1;
    LNetProc& link = openLink();
    FileRun run{link, snapshot()};
    env->openPath = QString::fromStdString(writeScratchFile(name, bytes));
    (m.*click)();
    return run;
}

void closeLink() {
    main->session().NetLink.reset();
}

ModelSnapshot snapshot() {
    const TfmMain& m = *main;
    ModelSnapshot s;
    s.image = m.Model->GetImage();
    s.deviceInfo = m.Model->GetDeviceInfo();
    s.unitImage.assign(m.session().UnitImage.begin(), m.session().UnitImage.end());
    s.unitInfo = m.session().UnitFileInfo;
    return s;
}

bool shownModal(const QString& objectName) {
    return std::find(env->modals.begin(), env->modals.end(), objectName) != env->modals.end();
}

void require(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

BSTM reply(std::uint8_t unit, std::uint8_t code, const BSTM& payload) {
    LCmd frame{unit, code};
    frame.GetPayload() = payload;
    BSTM wire = LCmd::BuildFrame(frame, 1);
    wire[2] = wire[3];
    return wire;
}

std::string writeScratchFile(const std::string& name, std::span<const std::uint8_t> bytes) {
    const std::string path = scratch->filePath(QString::fromStdString(name)).toStdString();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    require(out.good(), "cannot write the scratch file " + path);
    return path;
}

} // namespace FuzzHarness
