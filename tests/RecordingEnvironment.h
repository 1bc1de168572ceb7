#pragma once
// The environment tests install: modal dialogs and message boxes are recorded instead of
// run, the PC's address is 127.0.0.1, TCP connections are let through to 127.x.x.x only
// (any other target is refused and recorded, so no test can reach beyond this machine), and
// the HID controller is the simulator's, with no device attached unless a test plugs one in.
// Fixtures derive from it for what they do differently.
#include "platform/Environment.h"
#include "tests/sim/SimHidBackend.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <vector>

class RecordingEnvironment : public Environment {
public:
    QString local = "127.0.0.1";
    std::vector<QString> own{"127.0.0.1"};
    std::vector<QString> connects;        // every address a TCP connection was asked for
    std::vector<QString> refusedConnects; // those outside 127.x.x.x
    std::vector<QString> modals;          // objectName of every dialog run modally, in order
    std::vector<QString> messages;        // texts shown in message boxes
    SimHidBackend hidDevices;

    HidBackend& hid() override { return hidDevices; }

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
        return 0;
    }
    void showMessage(QWidget*, const QString&, const QString& text) override {
        messages.push_back(text);
    }
};
