#include "platform/Environment.h"

#include "platform/SerialPortScan.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

#include <chrono>

namespace {
std::unique_ptr<Environment>& current() {
    static std::unique_ptr<Environment> env = std::make_unique<Environment>();
    return env;
}
} // namespace

Environment& Environment::get() { return *current(); }

void Environment::set(std::unique_ptr<Environment> env) {
    current() = env ? std::move(env) : std::make_unique<Environment>();
}

std::int64_t Environment::nowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::vector<SerialPortInfo> Environment::serialPorts() const { return scanSerialPorts(); }

int Environment::runModal(QDialog& dialog) { return dialog.exec(); }

void Environment::showMessage(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::information(parent, title, text);
}

QString Environment::chooseOpenFile(QWidget* parent, const QString& title, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

QString Environment::chooseSaveFile(QWidget* parent, const QString& title, const QString& filter) {
    return QFileDialog::getSaveFileName(parent, title, QString(), filter);
}
