#pragma once
// The main window with a network environment the test controls: the PC's address, its
// own addresses, and TCP connections let through to 127.x.x.x only.
#include "app/Startup.h"
#include "app/TfmMain.h"
#include "platform/Environment.h"
#include "platform/TcpClientSocket.h"

#include <QComboBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

class NetTestEnvironment : public Environment {
public:
    QString local = "127.0.0.1";
    std::vector<QString> own{"127.0.0.1"};
    std::vector<QString> refusedConnects;

    QString localAddress() const override { return local; }
    std::vector<QString> ownAddresses() const override { return own; }
    int connectTcp(const QString& address, std::uint16_t port) override {
        if (!address.startsWith("127.")) {
            refusedConnects.push_back(address);
            return -1;
        }
        return Environment::connectTcp(address, port);
    }
    int runModal(QDialog&) override { return 0; }
    void showMessage(QWidget*, const QString&, const QString&) override {}
};

class NetWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto env = std::make_unique<NetTestEnvironment>();
        env_ = env.get();
        Environment::set(std::move(env));
        main_ = CreateForms();
        main_->tmStartConnect->stop(); // no scan in these tests
        main_->TrafficSink = [this](const QString& line) { lines_.push_back(line); };
    }
    void TearDown() override {
        main_.reset();
        EXPECT_TRUE(env_->refusedConnects.empty()) << "a TCP connection beyond loopback was asked for";
        Environment::set(nullptr);
    }
    TfmMain& m() { return *main_; }
    QStringList listed() const {
        QStringList out;
        for (int i = 0; i < main_->rzcIpAddress->count(); ++i) out << main_->rzcIpAddress->itemText(i);
        return out;
    }

    NetTestEnvironment* env_ = nullptr;
    std::unique_ptr<TfmMain> main_;
    std::vector<QString> lines_; // traffic lines handed to the monitor
};
