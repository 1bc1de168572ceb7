#pragma once
// The one environment every test installs. By default: modal dialogs and message boxes are
// recorded instead of run (a yes/no question is answered No), the PC's address is 127.0.0.1,
// TCP connections are let through to 127.x.x.x only (any other target is refused and
// recorded, so no test can reach beyond this machine), the system lists no serial port, the
// file choosers answer with the paths a test sets (empty: cancelled), timers keep their
// length, and the HID controller is the simulator's, with no device attached unless a test
// plugs one in. A test changes what it needs through the options below instead of deriving an
// environment of its own.
#include "platform/Environment.h"
#include "tests/sim/SimHidBackend.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

class RecordingEnvironment : public Environment {
public:
    // What runModal does with a dialog once its objectName is recorded.
    enum class Modal {
        Record, // returns 0 at once; the dialog is never shown
        Show,   // shows it without blocking and returns 0, so the test's event loop drives
                // it; the information dialog's text is recorded with the messages
        Script, // shows it, runs `script` on it, rejects it if still open, returns its result
    };

    // ---- options
    QString local = "127.0.0.1";
    std::vector<QString> own{"127.0.0.1"};
    std::vector<SerialPortInfo> ports; // the serial ports the system lists
    Modal modal = Modal::Record;
    std::function<void(QDialog&)> script; // acts on a dialog run with Modal::Script
    // Under Modal::Show, the dialogs (by objectName) that runModal runs as the program does: it
    // returns once the dialog has closed, the events running meanwhile.
    std::vector<QString> blocking;
    std::function<int(int)> scale; // a timer interval as the program uses it; unset: as is
    bool realMessageBoxes = false; // message boxes are also shown, modal, as the program does;
                                   // a question then takes the answer given on screen
    bool answerYes = false;        // the answer to every yes/no question
    // When set, a message box is shown, modal, as the program does, and this runs on it from
    // inside the box's run: the test acts while the box stays open (a link may end under it).
    // A box still open afterwards is answered with its default button, as its user would.
    std::function<void(QDialog&)> whileMessageOpen;
    bool realFileDialogs = false; // the program's own file choosers instead of the paths below
    QString nextOpenFile, nextSaveFile; // what the file choosers return; empty is a cancel

    // ---- what happened
    std::vector<QString> connects;        // every address a TCP connection was asked for
    std::vector<QString> refusedConnects; // those outside 127.x.x.x
    std::vector<QString> modals;          // objectName of every dialog run modally, in order
    std::vector<QString> messages;        // texts shown in message boxes
    std::vector<QString> questionTitles, questions; // title and text of every yes/no question
    // Those run modally while already shown: a second run of one dialog (exec refuses it as a
    // recursive call).
    std::vector<QString> modalsWhileShown;
    SimHidBackend hidDevices;

    HidBackend& hid() override { return hidDevices; }
    int scaleMs(int ms) const override { return scale ? scale(ms) : ms; }
    std::vector<SerialPortInfo> serialPorts() const override { return ports; }

    QString localAddress() const override { return local; }
    std::vector<QString> ownAddresses() const override { return own; }
    int connectTcp(const QString& address, std::uint16_t port) override {
        connects.push_back(address);
        if (!address.startsWith("127.")) {
            refusedConnects.push_back(address);
            return -1;
        }
        return Environment::connectTcp(address, port);
    }
    int runModal(QDialog& dialog) override {
        modals.push_back(dialog.objectName());
        if (dialog.isVisible()) modalsWhileShown.push_back(dialog.objectName());
        switch (modal) {
        case Modal::Record:
            return 0;
        case Modal::Show:
            if (auto* text = dialog.findChild<QLabel*>("lbMessage");
                text && dialog.objectName() == "fmInformation")
                messages.push_back(text->text());
            dialog.show();
            if (std::find(blocking.begin(), blocking.end(), dialog.objectName()) !=
                blocking.end()) {
                QEventLoop loop;
                QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
                if (dialog.isVisible()) loop.exec();
                return dialog.result();
            }
            return 0;
        case Modal::Script:
            dialog.setResult(0);
            dialog.show();
            if (script) script(dialog);
            if (dialog.isVisible()) dialog.reject();
            return dialog.result();
        }
        return 0;
    }
    void showMessage(QWidget* parent, const QString& title, const QString& text) override {
        messages.push_back(text);
        if (whileMessageOpen) {
            QTimer::singleShot(0, [this] { actOnOpenBox(); });
            Environment::showMessage(parent, title, text);
        } else if (realMessageBoxes) {
            Environment::showMessage(parent, title, text);
        }
    }
    bool askYesNo(QWidget* parent, const QString& title, const QString& text) override {
        questionTitles.push_back(title);
        questions.push_back(text);
        return realMessageBoxes ? Environment::askYesNo(parent, title, text) : answerYes;
    }
    QString chooseOpenFile(QWidget* parent, const QString& title, const QString& filter) override {
        return realFileDialogs ? Environment::chooseOpenFile(parent, title, filter) : nextOpenFile;
    }
    QString chooseSaveFile(QWidget* parent, const QString& title, const QString& filter) override {
        return realFileDialogs ? Environment::chooseSaveFile(parent, title, filter) : nextSaveFile;
    }

private:
    // Runs whileMessageOpen on the box now running, then answers it if it is still open.
    void actOnOpenBox() {
        const QPointer<QDialog> box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box) return;
        whileMessageOpen(*box);
        if (!box || !box->isVisible()) return;
        for (QPushButton* button : box->findChildren<QPushButton*>())
            if (button->isDefault()) {
                button->click();
                return;
            }
        box->accept();
    }
};
