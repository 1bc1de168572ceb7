#include "tests/fuzz/support/FuzzHarness.h"
#include "tests/SessionTestAccess.h"

#include "app/Startup.h"
#include "app/TfmMain.h"
#include "device/LCmd.h"
#include "device/LUnitControl.h"
#include "tests/EnsureIsolated.h"
#include "tests/RecordingEnvironment.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

namespace FuzzHarness {
namespace {
int appArgc = 1;
char appName[] = "zx417-fuzz";
char* appArgv[] = {appName, nullptr};

RecordingEnvironment* env = nullptr;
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
    auto recording = std::make_unique<RecordingEnvironment>();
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

RecordingEnvironment& environment() {
    return *env;
}

void resetMain() {
    TfmMain& m = *main;
    DeviceSession& s = m.session();
    using Access = SessionTestAccess;
    Access::ComLink(s).reset();
    Access::UsbLink(s).reset();
    Access::NetLink(s).reset();
    s.exchange().ClearPendingChains();
    Access::Online(s) = false;
    Access::Connected(s) = false;
    Access::Connecting(s) = false;
    s.SetBulkUpdate(false);
    Access::CurrentPreset(s) = 0;
    for (QTimer* t : m.findChildren<QTimer*>())
        t->stop();
    // Notices the closed links posted are of an older generation and change nothing.
    QCoreApplication::processEvents();
    for (QTimer* t : m.findChildren<QTimer*>())
        t->stop();
    env->nextOpenFile.clear();
    env->modals.clear();
    env->messages.clear();
    env->connects.clear();
    env->refusedConnects.clear();
}

LNetProc& openLink(int timeoutMs) {
    DeviceSession& s = main->session();
    std::unique_ptr<LNetProc>& link = SessionTestAccess::NetLink(s);
    link = std::make_unique<LNetProc>(SessionTestAccess::linkOwner(s));
    require(link->Open(SessionTestAccess::ClientSocketShared(s)), "cannot open the Ethernet link");
    SessionTestAccess::exchangeSink(s).SetLinkPollPause(1);
    if (timeoutMs > 0) SessionTestAccess::exchangeSink(s).SetLinkTimeout(timeoutMs);
    return *link;
}

LNetProc* netLink() {
    return SessionTestAccess::NetLink(main->session()).get();
}

void handleFrame(const BSTM& frame) {
    SessionTestAccess::linkOwner(main->session()).OnLinkFrame(frame, 0);
}

void settleLink(int limitMs) {
    // The worker takes received bytes and posts frames on its own thread; three idle looks
    // in a row, with the main thread's events handled and a short pause between them, let
    // a frame on its way in arrive first.
    const auto idle = [] {
        const LNetProc* link = netLink();
        return !link || !link->IsOpen() || (!link->IsBusy() && link->QueuedFrames() == 0);
    };
    QDeadlineTimer deadline(limitMs);
    int idleLooks = 0;
    while (idleLooks < 3 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        idleLooks = idle() ? idleLooks + 1 : 0;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

FileRun openFileOnline(const std::string& name, std::span<const std::uint8_t> bytes,
                       void (TfmMain::*click)()) {
    TfmMain& m = *main;
    resetMain();
    SessionTestAccess::Online(m.session()) = 1;
    SessionTestAccess::Connected(m.session()) = 1;
    LNetProc& link = openLink();
    FileRun run{link, snapshot()};
    env->nextOpenFile = QString::fromStdString(writeScratchFile(name, bytes));
    (m.*click)();
    return run;
}

void closeLink() {
    SessionTestAccess::NetLink(main->session()).reset();
}

ModelSnapshot snapshot() {
    TfmMain& m = *main;
    ModelSnapshot s;
    s.image = m.model().GetImage();
    s.deviceInfo = m.model().GetDeviceInfo();
    DeviceSession& session = m.session();
    const auto& unitImage = SessionTestAccess::UnitImage(session);
    s.unitImage.assign(unitImage.begin(), unitImage.end());
    s.unitInfo = SessionTestAccess::UnitFileInfo(session);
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

std::string writeScratchFile(const std::string& name, std::span<const std::uint8_t> bytes) {
    const std::string path = scratch->filePath(QString::fromStdString(name)).toStdString();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    require(out.good(), "cannot write the scratch file " + path);
    return path;
}

} // namespace FuzzHarness
