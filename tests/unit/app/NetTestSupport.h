#pragma once
// The main window with a network environment the test controls: the PC's address, its
// own addresses, and TCP connections let through to 127.x.x.x only.
#include "app/Startup.h"
#include "app/TfmMain.h"
#include "platform/Environment.h"
#include "platform/TcpClientSocket.h"
#include "tests/RecordingEnvironment.h"

#include <QComboBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

class NetWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto env = std::make_unique<RecordingEnvironment>();
        env_ = env.get();
        Environment::set(std::move(env));
        main_ = CreateForms();
        main_->tmStartConnect->stop(); // no scan in these tests
        main_->session().SetTrafficSink([this](const QString& line) { lines_.push_back(line); });
    }
    void TearDown() override {
        main_.reset();
        EXPECT_TRUE(env_->refusedConnects.empty())
            << "a TCP connection beyond loopback was asked for";
        Environment::set(nullptr);
    }
    TfmMain& m() { return *main_; }
    QStringList listed() const {
        QStringList out;
        for (int i = 0; i < main_->rzcIpAddress->count(); ++i)
            out << main_->rzcIpAddress->itemText(i);
        return out;
    }

    RecordingEnvironment* env_ = nullptr;
    std::unique_ptr<TfmMain> main_;
    std::vector<QString> lines_; // traffic lines handed to the monitor
};
