#pragma once
// The main window with a network environment the test controls: the PC's address, its
// own addresses, and TCP connections let through to 127.x.x.x only; and a receiver where
// the discovery request is to arrive.
#include "app/Startup.h"
#include "app/TfmMain.h"
#include "device/links/NetDiscovery.h"
#include "platform/Environment.h"
#include "tests/RecordingEnvironment.h"
#include "tests/unit/platform/LoopbackPeer.h"

#include <QByteArray>
#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

// A UDP socket bound at a loopback address and the discovery port: the datagrams sent there
// arrive here (the test process has a network namespace of its own, tests/isolated-run).
class DiscoveryReceiver {
public:
    explicit DiscoveryReceiver(const char* address) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(NetDiscovery::DiscoveryPort);
        ::inet_pton(AF_INET, address, &sa.sin_addr);
        bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    }
    ~DiscoveryReceiver() { ::close(fd_); }
    DiscoveryReceiver(const DiscoveryReceiver&) = delete;
    DiscoveryReceiver& operator=(const DiscoveryReceiver&) = delete;

    bool bound() const { return bound_; }
    // The datagrams that have arrived, waiting up to waitMs for the first while the event
    // loop runs; empty when none came.
    std::vector<QByteArray> received(int waitMs = LoopbackPeer::WaitMs) {
        std::vector<QByteArray> out;
        [[maybe_unused]] const bool any = QTest::qWaitFor(
            [&] {
                char b[512];
                ssize_t got;
                while ((got = ::recv(fd_, b, sizeof b, 0)) >= 0)
                    out.emplace_back(b, int(got));
                return !out.empty();
            },
            waitMs);
        return out;
    }

private:
    int fd_ = -1;
    bool bound_ = false;
};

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
    // The client socket connects to address at the device port: a peer listening there
    // takes the connection, which is closed again.
    void expectConnectsTo(const char* address) {
        LoopbackPeer peer(address, NetDiscovery::DevicePort);
        ASSERT_TRUE(peer.listening()) << address;
        m().ActivateClientSocket();
        EXPECT_TRUE(peer.accept()) << "no connection to " << address;
        m().session().CloseLinks();
    }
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
