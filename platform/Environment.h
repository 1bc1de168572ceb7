#pragma once
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QDialog;
class QWidget;

// A serial port the system lists: a name the scan can sort and number ("ttyS0", "ttyUSB1")
// and the device path it is opened by.
struct SerialPortInfo {
    QString name;
    QString path;
};

// Everything the program takes from its surroundings, in one place so that tests can
// replace it: clock and timer scale, serial-port list, network addresses, modal dialogs,
// message boxes and file choosers. The real environment is installed by default.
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

    // Runs a dialog modally and returns its result code.
    virtual int runModal(QDialog& dialog);
    // An information box with an OK button.
    virtual void showMessage(QWidget* parent, const QString& title, const QString& text);
    // File choosers; an empty result means cancelled.
    virtual QString chooseOpenFile(QWidget* parent, const QString& title, const QString& filter);
    virtual QString chooseSaveFile(QWidget* parent, const QString& title, const QString& filter);
};
