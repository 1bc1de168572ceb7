#include "platform/Environment.h"

#include "platform/HidapiBackend.h"
#include "platform/LocalAddress.h"
#include "platform/MessageText.h"
#include "platform/PlainTextCopy.h"
#include "platform/SerialPortScan.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWindow>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace {
constexpr int TitleBarExtras = 120;        // px a title bar spends on its icon, buttons and margins
constexpr int LongMessageWidth = 460;      // px, the text of a message too long for a box
constexpr int LongMessageTextHeight = 200; // px of text shown at once; more scrolls

std::unique_ptr<Environment>& current() {
    static std::unique_ptr<Environment> env = std::make_unique<Environment>();
    return env;
}
} // namespace

Environment& Environment::get() {
    return *current();
}

void Environment::set(std::unique_ptr<Environment> env) {
    current() = env ? std::move(env) : std::make_unique<Environment>();
}

std::int64_t Environment::nowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::vector<SerialPortInfo> Environment::serialPorts() const {
    return scanSerialPorts();
}

HidBackend& Environment::hid() {
    static HidapiBackend backend;
    return backend;
}

namespace {
std::vector<InterfaceAddress> interfaceAddresses() {
    std::vector<InterfaceAddress> out;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol) continue;
            out.push_back({entry.ip().toString(), flags.testFlag(QNetworkInterface::IsUp),
                           flags.testFlag(QNetworkInterface::IsLoopBack)});
        }
    }
    return out;
}

std::vector<QString> hostNameAddresses() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0) return {};
    std::vector<QString> out;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        char text[INET_ADDRSTRLEN] = {};
        const auto* sin = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        if (::inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text))
            out.push_back(QString::fromLatin1(text));
    }
    ::freeaddrinfo(found);
    return out;
}
} // namespace

QString Environment::localAddress() const {
    return chooseLocalAddress(interfaceAddresses(), hostNameAddresses);
}

std::vector<QString> Environment::ownAddresses() const {
    std::vector<QString> out;
    for (const InterfaceAddress& a : interfaceAddresses())
        out.push_back(a.address);
    return out;
}

int Environment::connectTcp(const QString& address, std::uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &sa.sin_addr) != 1) return -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 &&
        errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int Environment::runModal(QDialog& dialog) {
    return dialog.exec();
}

int Environment::runModalFor(QWidget& asker, QDialog& dialog) {
    // Every form is a window of the main window, so a dialog is transient for the main window:
    // a window manager raised the main window with it, over the EQ window that asked, and gave
    // the main window the focus when it closed. For the run the dialog is transient for the
    // window that asks instead; the window manager keeps the two together and hands that window
    // the focus back. The owner is the dialog's transient parent again afterwards, for the
    // runs on the main window's own behalf.
    QWidget* owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    QWidget* askerWindow = asker.window();
    askerWindow->winId(); // the native windows exist from here on
    dialog.winId();
    const QPointer<QWindow> handle = dialog.windowHandle();
    handle->setTransientParent(askerWindow->windowHandle());
    const int result = runModal(dialog);
    if (handle) handle->setTransientParent(owner ? owner->windowHandle() : nullptr);
    return result;
}

namespace {
// A dialog's text in the standard colour, not the white of the dark dialog that raised it.
void standardTextColour(QDialog& dialog) {
    const QColor standard = QApplication::palette(&dialog).color(QPalette::WindowText);
    dialog.setStyleSheet(QString("QLabel, QCheckBox { color: %1; }").arg(standard.name()));
}

// Runs a message box as the program shows every one.
int runMessageBox(QMessageBox& box) {
    // A box raised from a dialog is the dialog's child, so the dialog's style sheet (white
    // texts for its dark face) reaches it and would put white text on the box's light face.
    // The box's own sheet wins over an inherited one: it keeps the standard text colour.
    standardTextColour(box);
    // Its text can be selected and copied, as plain text, whatever the style lets a message
    // box's text do, as the text of a box too long for a message box can.
    if (auto* label = box.findChild<QLabel*>("qt_msgbox_label"))
        PlainTextCopy::makeSelectable(*label);
    // The box sizes itself to its text; a short text under a longer title ("Password
    // Error!!" under "UnLock Setting") left the title cut. A strut across the box keeps room
    // for the title beside the title bar's icon and buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont titleFont = box.font();
        titleFont.setBold(true);
        const int titleRoom =
            QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + TitleBarExtras;
        grid->addItem(new QSpacerItem(titleRoom, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    return box.exec();
}
} // namespace

namespace {
// A message box sizes itself to its text, and its label never breaks a word: a long list of
// names pushed its buttons off the screen, and a file name without spaces made it wider than
// the screen. A text that needs more than LongMessageTextHeight at LongMessageWidth, or that
// holds a word wider than LongMessageWidth, is shown in a box of its own instead: the icon,
// the text in a box of that width that breaks such a word and scrolls, the buttons below. The
// text is measured as that box lays it out, in the same font: a text goes there exactly when
// it has a word to break there or must scroll.
QFont messageFont() {
    return QApplication::font("QMessageBoxLabel");
}

bool fitsMessageBox(const QString& text) {
    const MessageText::Layout needed = MessageText::layOut(text, messageFont(), LongMessageWidth);
    return needed.wordsFit && needed.height <= LongMessageTextHeight;
}

// Runs the box of a text that does not fit a message box; returns the button clicked, or
// NoButton when the box was closed without one (Escape).
QDialogButtonBox::StandardButton runLongMessage(QWidget* parent, QStyle::StandardPixmap icon,
                                                const QString& title, const QString& text,
                                                QDialogButtonBox::StandardButtons answers,
                                                QDialogButtonBox::StandardButton defaultAnswer) {
    QDialog box(parent);
    box.setObjectName("longMessage");
    box.setWindowTitle(title);
    standardTextColour(box);
    auto* layout = new QVBoxLayout(&box);
    auto* row = new QHBoxLayout;
    auto* picture = new QLabel(&box);
    const int iconSize = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    picture->setPixmap(box.style()->standardIcon(icon, nullptr, &box).pixmap(iconSize, iconSize));
    row->addWidget(picture, 0, Qt::AlignTop);
    auto* message = new MessageText(&box);
    message->setObjectName("lbLongMessage");
    message->setFont(messageFont());
    message->setText(text);
    row->addWidget(message);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(answers, &box);
    QObject::connect(buttons, &QDialogButtonBox::clicked, &box,
                     [&](QAbstractButton* b) { box.done(buttons->standardButton(b)); });
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    QPushButton* answer = buttons->button(defaultAnswer);
    answer->setDefault(true);
    answer->setFocus(Qt::OtherFocusReason);
    // The text's width, a scroll bar beside it; as tall as the text up to the most shown. A
    // screen too narrow for the box takes from the text's width.
    const int bar = message->verticalScrollBar()->sizeHint().width();
    const auto fitText = [&](int width) {
        message->setFixedSize(width + bar,
                              std::min(message->textHeight(width), LongMessageTextHeight));
        layout->activate();
    };
    fitText(LongMessageWidth);
    const int over = box.sizeHint().width() - box.screen()->availableGeometry().width();
    if (over > 0) fitText(std::max(LongMessageWidth - over, LongMessageWidth / 4));
    return QDialogButtonBox::StandardButton(box.exec());
}
} // namespace

void Environment::showMessage(QWidget* parent, const QString& title, const QString& text) {
    if (!fitsMessageBox(text)) {
        runLongMessage(parent, QStyle::SP_MessageBoxInformation, title, text, QDialogButtonBox::Ok,
                       QDialogButtonBox::Ok);
        return;
    }
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    runMessageBox(box);
}

bool Environment::askYesNo(QWidget* parent, const QString& title, const QString& text) {
    if (!fitsMessageBox(text))
        return runLongMessage(parent, QStyle::SP_MessageBoxWarning, title, text,
                              QDialogButtonBox::Yes | QDialogButtonBox::No,
                              QDialogButtonBox::No) == QDialogButtonBox::Yes;
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return runMessageBox(box) == QMessageBox::Yes;
}

namespace {
// Qt's file dialog keeps its state (the folders visited, its view, its column widths) with
// QSettings as "QtProject" in the user's configuration: it reads it as it opens and writes it
// as it closes, and offers no way to turn that off. The editor writes no settings: while a file
// dialog runs, the user's configuration folder for QSettings is a folder of the run's own,
// removed as the program ends, so the dialog keeps its state from one opening to the next
// within the run and the user's configuration is never touched.
class RunOwnDialogState {
public:
    RunOwnDialogState() : userFolder_(userFolder()) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, runFolder());
    }
    ~RunOwnDialogState() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userFolder_);
    }
    RunOwnDialogState(const RunOwnDialogState&) = delete;
    RunOwnDialogState& operator=(const RunOwnDialogState&) = delete;

private:
    // Where QSettings keeps the user's settings now (it has no call that says so).
    static QString userFolder() {
        const QSettings probe(QSettings::NativeFormat, QSettings::UserScope, "QtProject");
        return QFileInfo(probe.fileName()).absolutePath();
    }
    static QString runFolder() {
        static const QTemporaryDir folder;
        return folder.path();
    }

    const QString userFolder_;
};
} // namespace

QString Environment::chooseOpenFile(QWidget* parent, const QString& title, const QString& filter) {
    const RunOwnDialogState state;
    return rememberFolder(QFileDialog::getOpenFileName(parent, title, startFolder(), filter));
}

QString Environment::chooseSaveFile(QWidget* parent, const QString& title, const QString& filter) {
    const RunOwnDialogState state;
    return rememberFolder(QFileDialog::getSaveFileName(parent, title, startFolder(), filter));
}

QString Environment::startFolder() const {
    // The home folder the first time: the working folder is the program's own.
    return lastFolder_.isEmpty() ? QDir::homePath() : lastFolder_;
}

QString Environment::rememberFolder(const QString& chosen) {
    if (!chosen.isEmpty()) lastFolder_ = QFileInfo(chosen).absolutePath();
    return chosen;
}
