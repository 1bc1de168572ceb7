#include "tests/fuzz/support/FuzzHarness.h"
#include "tests/SessionTestAccess.h"

#include "app/Startup.h"
#include "app/TfmMain.h"
#include "device/LCmd.h"
#include "device/LUnitControl.h"
#include "device/McsCodes.h"
#include "device/links/NetDiscovery.h"
#include "tests/EnsureIsolated.h"
#include "tests/RecordingEnvironment.h"
#include "tests/TestFrames.h"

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
QString startFolder;

// The peer of the connected link: a listener on the processor's port at a loopback address of
// the process's own network namespace (the session connects to the device address on that
// port), and the accepted end of the one connection an input makes.
constexpr int PeerAcceptMs = 1000; // a loopback connection is accepted at once; this is a bound
constexpr const char* ConnectedStatus = "Connecting IP:"; // the session's socketStatus once up
int peerListener = -1;
QString peerAddress;
int peer = -1;
// The session's end of the connection, as the kernel holds it: one of the process's
// descriptors, found by its addresses (clientEnd).
int clientFd = -1;
bool socketUp = false; // the session said its connection is up

// The first 127.0.0.x whose processor port is free: processes that share a namespace each
// take their own.
void startPeerListener() {
    for (int host = 2; host < 255 && peerListener < 0; ++host) {
        const QString address = QStringLiteral("127.0.0.%1").arg(host);
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(NetDiscovery::DevicePort);
        ::inet_pton(AF_INET, address.toLatin1().constData(), &sa.sin_addr);
        if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0 &&
            ::listen(fd, 1) == 0) {
            peerListener = fd;
            peerAddress = address;
        } else if (fd >= 0) {
            ::close(fd);
        }
    }
    require(peerListener >= 0, "cannot listen on a loopback address for the link's peer");
}

bool sameEnd(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_family == b.sin_family && a.sin_port == b.sin_port &&
           a.sin_addr.s_addr == b.sin_addr.s_addr;
}

// Whether fd is a socket connected from local to remote.
bool isConnection(int fd, const sockaddr_in& local, const sockaddr_in& remote) {
    sockaddr_in a{}, b{};
    socklen_t la = sizeof a, lb = sizeof b;
    return ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &la) == 0 &&
           ::getpeername(fd, reinterpret_cast<sockaddr*>(&b), &lb) == 0 && sameEnd(a, local) &&
           sameEnd(b, remote);
}

// The session's end of the peer's connection: the descriptor whose local address is the
// peer's remote one and the other way round; -1 without a connection.
int clientEnd() {
    if (peer < 0) return -1;
    sockaddr_in peerLocal{}, peerRemote{};
    socklen_t ll = sizeof peerLocal, lr = sizeof peerRemote;
    if (::getsockname(peer, reinterpret_cast<sockaddr*>(&peerLocal), &ll) != 0 ||
        ::getpeername(peer, reinterpret_cast<sockaddr*>(&peerRemote), &lr) != 0)
        return -1;
    if (clientFd >= 0 && isConnection(clientFd, peerRemote, peerLocal)) return clientFd;
    clientFd = -1;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& name : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const int fd = name.toInt(&ok);
        if (ok && fd != peer && fd != peerListener && isConnection(fd, peerRemote, peerLocal)) {
            clientFd = fd;
            break;
        }
    }
    return clientFd;
}

// The link the harness installed, by its generation: it is the session's to close.
std::uint64_t installedGeneration = 0;
LinkProcessor* installed = nullptr;

ExchangeSignals seen;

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
    clientFd = -1;
}

// Signals of the session and its exchange the harness records for the checks.
void watchSession(DeviceSession& s) {
    using X = DeviceExchange;
    const X* x = &s.exchange();
    QObject::connect(x, &X::progressStarted,
                     [](X::Chain c, int) { seen.progressStarted.push_back(c); });
    QObject::connect(x, &X::progressMoved, [] { ++seen.progressMoved; });
    QObject::connect(x, &X::progressAdvanced, [] { ++seen.progressAdvanced; });
    QObject::connect(x, &X::progressClosed, [] { ++seen.progressClosed; });
    QObject::connect(&s, &DeviceSession::socketStatus, [](const QString& text) {
        socketUp = text.startsWith(QLatin1String(ConnectedStatus));
    });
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
    startFolder = QDir::currentPath();
    Environment::set(std::move(recording));
    scratch = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/zx417-fuzz-XXXXXX");
    if (!mainWindow) return;
    startPeerListener();
    main = CreateForms().release();
    main->tmStartConnect->stop(); // no port scan: a target drives the window itself
    watchSession(main->session());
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
    // Every link and the connection close, and every chain is cleared.
    s.CloseLinks();
    closePeer();
    installed = nullptr;
    installedGeneration = 0;
    socketUp = false;
    s.GoOffline();
    s.SetBulkUpdate(false);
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
    seen = {};
}

void finishInput() {
    QDir::setCurrent(startFolder);
}

LinkProcessor& openLink(int timeoutMs) {
    DeviceSession& s = main->session();
    LinkProcessor* link = SessionTestAccess::InstallNetLink(s, timeoutMs);
    require(link != nullptr && s.HasNetLink(), "cannot open the Ethernet link");
    installed = link;
    installedGeneration = link->Generation();
    return *link;
}

LinkProcessor& openConnectedLink(int timeoutMs) {
    DeviceSession& s = main->session();
    s.CloseLinks(); // the session's end of an earlier connection
    closePeer();
    socketUp = false;
    LinkProcessor& link = openLink(timeoutMs);
    s.PrepareClientSocket();
    s.SetDeviceIp(NetDiscovery::valueOf(peerAddress));
    s.ActivateClientSocket();
    pollfd p{peerListener, POLLIN, 0};
    if (::poll(&p, 1, PeerAcceptMs) == 1)
        peer = ::accept4(peerListener, nullptr, nullptr, SOCK_CLOEXEC);
    require(peer >= 0, "the link's peer accepted no connection");
    require(runEventsUntil([] { return socketUp; }, PeerAcceptMs),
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

// What the connection holds for the link's reader, seen at the session's end of it.
int unreadBytes() {
    const int fd = clientEnd();
    int count = 0;
    if (fd < 0 || ::ioctl(fd, FIONREAD, &count) != 0) return 0;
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

LinkProcessor* netLink() {
    const DeviceSession& s = main->session();
    const bool stillOpen = installed && s.HasNetLink() &&
                           s.OpenLinkKind() == DeviceSession::LinkKind::Net &&
                           s.OpenLinkGeneration() == installedGeneration;
    return stillOpen ? installed : nullptr;
}

std::vector<BSTM> linkFrames() {
    std::vector<BSTM> frames;
    if (const LinkProcessor* link = netLink())
        for (const UnansweredFrame& f : link->UnansweredFrames(LinkProcessor::Doubt::Slipped))
            frames.push_back(f.bytes);
    return frames;
}

void handleFrame(const BSTM& frame) {
    SessionTestAccess::linkOwner(main->session()).OnLinkFrame(frame, 0);
}

BSTM replyFrame(std::uint8_t code, BSTM payload) {
    return reply(std::uint8_t(main->session().commands().GetDeviceId()), code, std::move(payload));
}

const ExchangeSignals& exchangeSignals() {
    return seen;
}

void requireNoChainLeft(const std::string& what) {
    DeviceSession& s = main->session();
    require(s.exchange().UnfinishedOperations().empty(),
            what + ": an operation still waits in its chain");
    const bool quietLink = !s.HasOpenLink();
    if (quietLink) openLink();
    const std::size_t frames = linkFrames().size();
    const int progress = seen.progressSignals();
    handleFrame(replyFrame(Mcs::MCS_ACK));
    handleFrame(replyFrame(Mcs::REPLY_SYNC));
    require(linkFrames().size() == frames, what + ": an acknowledgement ran a step of a chain");
    require(seen.progressSignals() == progress, what + ": a chain's progress moved on");
    if (quietLink) closeLink();
}

void letUnlockPromptOpen(int limitMs) {
    const auto* prompt = main->session().exchange().findChild<QTimer*>("tmUnlockPrompt");
    require(prompt, "the exchange has no password prompt timer");
    if (prompt->isActive()) runEventsUntil([prompt] { return !prompt->isActive(); }, limitMs);
}

void settleLink(int limitMs) {
    // The worker takes received bytes and posts frames on its own thread; three idle looks
    // in a row, with the main thread's events handled and a short pause between them, let
    // a frame on its way in arrive first. A link that waits for a reply that is not coming
    // has settled too once nothing has moved for QuietMs: nothing left to read, no frame
    // written to the peer, nothing handed over.
    constexpr int QuietMs = 5;
    const auto idle = [] {
        const LinkProcessor* link = netLink();
        return !link || !link->IsOpen() ||
               (!link->IsBusy() && link->QueuedFrames() == 0 && unreadBytes() == 0);
    };
    const auto state = [] {
        const LinkProcessor* link = netLink();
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
    SessionTestAccess::GoOnlineWithoutHandshake(m.session());
    LinkProcessor& link = openLink();
    FileRun run{link, snapshot()};
    env->nextOpenFile = QString::fromStdString(writeScratchFile(name, bytes));
    (m.*click)();
    return run;
}

void closeLink() {
    main->session().DropScanAttemptLinks(); // joins the worker
    installed = nullptr;
    installedGeneration = 0;
    closePeer();
}

ModelSnapshot snapshot() {
    TfmMain& m = *main;
    ModelSnapshot s;
    s.image = m.model().GetImage();
    s.deviceInfo = m.model().GetDeviceInfo();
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
