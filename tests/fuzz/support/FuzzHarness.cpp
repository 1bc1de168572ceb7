#include "tests/fuzz/support/FuzzHarness.h"
#include "tests/SessionTestAccess.h"

#include "app/Startup.h"
#include "app/TfmMain.h"
#include "device/LCmd.h"
#include "device/LUnitControl.h"
#include "platform/TcpClientSocket.h"
#include "tests/EnsureIsolated.h"
#include "tests/RecordingEnvironment.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>
#include <tuple>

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

// The peer of the connected link: a listener on a loopback port of the process's own network
// namespace, and the accepted end of the one connection an input makes.
constexpr const char* PeerAddress = "127.0.0.1";
constexpr int PeerAcceptMs = 1000; // a loopback connection is accepted at once; this is a bound
int peerListener = -1;
std::uint16_t peerPort = 0;
int peer = -1;

void startPeerListener() {
    peerListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    ::inet_pton(AF_INET, PeerAddress, &sa.sin_addr);
    socklen_t len = sizeof sa;
    require(peerListener >= 0 &&
                ::bind(peerListener, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0 &&
                ::listen(peerListener, 1) == 0 &&
                ::getsockname(peerListener, reinterpret_cast<sockaddr*>(&sa), &len) == 0,
            "cannot listen on a loopback port for the link's peer");
    peerPort = ntohs(sa.sin_port);
}

// Bytes the editor wrote that the peer has not read (it reads nothing): grows with every
// frame written.
int peerPending() {
    int count = 0;
    if (peer < 0 || ::ioctl(peer, FIONREAD, &count) != 0) return 0;
    return count;
}

void closePeer() {
    if (peer >= 0) ::close(peer);
    peer = -1;
}

// Millions of runs would repeat the offscreen platform's warnings; only the serious
// messages are printed.
void seriousMessagesOnly(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}
} // namespace

void start(int* argc, char*** argv, bool mainWindow, std::function<int(int)> scale) {
    EnsureIsolatedNetwork(*argc, *argv);
    qInstallMessageHandler(seriousMessagesOnly);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(appArgc, appArgv); // lives as long as the process
    std::setlocale(LC_NUMERIC, "C");
    auto recording = std::make_unique<RecordingEnvironment>();
    env = recording.get();
    env->scale = std::move(scale);
    Environment::set(std::move(recording));
    scratch = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/zx417-fuzz-XXXXXX");
    if (!mainWindow) return;
    startPeerListener();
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
    Access::DeactivateClientSocket(s);
    closePeer();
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

LNetProc& openConnectedLink(int timeoutMs) {
    DeviceSession& s = main->session();
    TcpClientSocket* socket = SessionTestAccess::ClientSocket(s);
    SessionTestAccess::DeactivateClientSocket(s);
    closePeer();
    LNetProc& link = openLink(timeoutMs);
    socket->setAddress(PeerAddress);
    socket->setPort(peerPort);
    s.ActivateClientSocket();
    pollfd p{peerListener, POLLIN, 0};
    if (::poll(&p, 1, PeerAcceptMs) == 1)
        peer = ::accept4(peerListener, nullptr, nullptr, SOCK_CLOEXEC);
    require(peer >= 0, "the link's peer accepted no connection");
    require(
        runEventsUntil([socket] { return socket->state() == TcpClientSocket::State::Connected; },
                       PeerAcceptMs),
        "the session's socket never connected to the peer");
    return link;
}

bool peerSend(std::span<const std::uint8_t> bytes, std::size_t chunk) {
    chunk = std::max<std::size_t>(chunk, 1);
    for (std::size_t at = 0; at < bytes.size();) {
        if (peer < 0) return false;
        const std::size_t n = std::min(chunk, bytes.size() - at);
        const ssize_t sent = ::send(peer, bytes.data() + at, n, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        at += std::size_t(sent);
    }
    return true;
}

// What the connection holds for the link's reader, seen through a duplicate of its descriptor.
int unreadBytes() {
    const TcpClientSocket* socket = SessionTestAccess::ClientSocket(main->session());
    if (!socket) return 0;
    const int fd = socket->duplicateForReader();
    if (fd < 0) return 0;
    int count = 0;
    if (::ioctl(fd, FIONREAD, &count) != 0) count = 0;
    ::close(fd);
    return count;
}

void peerClose(bool reset) {
    if (peer < 0) return;
    if (reset) {
        // No orderly close: the connection is reset, and the next write to it fails.
        const linger abort{1, 0};
        ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    closePeer();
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
    // a frame on its way in arrive first. A link that waits for a reply that is not coming
    // has settled too once nothing has moved for QuietMs: nothing left to read, no frame
    // written to the peer, nothing handed over.
    constexpr int QuietMs = 5;
    const auto idle = [] {
        const LNetProc* link = netLink();
        return !link || !link->IsOpen() ||
               (!link->IsBusy() && link->QueuedFrames() == 0 && unreadBytes() == 0);
    };
    const auto state = [] {
        const LNetProc* link = netLink();
        return std::make_tuple(link && link->IsBusy(), link ? link->QueuedFrames() : 0,
                               unreadBytes(), peerPending());
    };
    QDeadlineTimer deadline(limitMs);
    QDeadlineTimer quiet(QuietMs);
    auto last = state();
    int idleLooks = 0;
    while (idleLooks < 3 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        idleLooks = idle() ? idleLooks + 1 : 0;
        const auto now = state();
        if (now != last || std::get<2>(now) > 0) {
            last = now;
            quiet.setRemainingTime(QuietMs);
        } else if (quiet.hasExpired()) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

bool runEventsUntil(const std::function<bool()>& done, int limitMs) {
    QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

bool waitWithoutEvents(const std::function<bool()>& done, int limitMs) {
    QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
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
    SessionTestAccess::DeactivateClientSocket(main->session());
    closePeer();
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
