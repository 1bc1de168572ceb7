#pragma once
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class HidBackend;
class QDialog;
class QWidget;

// A serial port the system lists: a name the scan can sort and number ("ttyS0", "ttyUSB1")
// and the device path it is opened by.
struct SerialPortInfo {
    QString name;
    QString path;
};

// Everything the program takes from its surroundings, in one place so that tests can
// replace it: clock and timer scale, serial-port list, HID controller, network addresses,
// modal dialogs, message boxes and yes/no questions, file choosers. The real environment is
// installed by default.
class Environment {
public:
    virtual ~Environment() = default;

    static Environment& get();
    // Installs a replacement (tests); nullptr puts the real environment back.
    static void set(std::unique_ptr<Environment> env);

    // Monotonic milliseconds.
    virtual std::int64_t nowMs() const;
    // A timer interval as the program should use it; tests shrink long waits.
    virtual int scaleMs(int ms) const { return ms; }

    virtual std::vector<SerialPortInfo> serialPorts() const;

    // The HID device controller: the hidapi one, one for the whole run (it outlives any
    // replaced environment), created on first use on the main thread.
    virtual HidBackend& hid();

    // The PC's IPv4 address in dotted form, as discovery uses it: the first up, non-loopback
    // interface address, else the host name's first IPv4 address, else "127.0.0.1".
    virtual QString localAddress() const;
    // Every IPv4 address of the PC's interfaces, dotted; replies from them are not processors.
    virtual std::vector<QString> ownAddresses() const;
    // Starts a non-blocking TCP connection to a dotted IPv4 address and returns the socket
    // descriptor (the connection may still be under way), or -1 when it cannot be started.
    virtual int connectTcp(const QString& address, std::uint16_t port);

    // Runs a dialog modally and returns its result code.
    virtual int runModal(QDialog& dialog);
    // Runs a dialog modally as the question of asker's window, whose behalf it speaks on:
    // for the run the window manager keeps it over that window (not over the window that owns
    // the dialog), so that window is the one left active and on top once it is answered.
    int runModalFor(QWidget& asker, QDialog& dialog);
    // An information box with an OK button.
    virtual void showMessage(QWidget* parent, const QString& title, const QString& text);
    // A warning with Yes and No buttons, No the default (Escape answers No); true when the
    // user answers Yes.
    virtual bool askYesNo(QWidget* parent, const QString& title, const QString& text);
    // File choosers; an empty result means cancelled.
    virtual QString chooseOpenFile(QWidget* parent, const QString& title, const QString& filter);
    virtual QString chooseSaveFile(QWidget* parent, const QString& title, const QString& filter);

private:
    // Where a file chooser opens: the home folder, then the folder of the last file chosen.
    QString startFolder() const;
    QString rememberFolder(const QString& chosen);
    QString lastFolder_;
};
