#pragma once
// Runs the real editor (every form, the main window's exchange, a real link processor)
// against the processor simulator over a pty, with timers shortened and modal dialogs
// shown without blocking, so a test drives the whole program from its own event loop.
#include "app/Startup.h"
#include "app/TfmMain.h"
#include "device/LUnitControl.h"
#include "device/links/NetDiscovery.h"
#include "dialogs/TfmInformation.h"
#include "dialogs/TfmNetwork.h"
#include "platform/Environment.h"
#include "tests/RecordingEnvironment.h"
#include "tests/sim/SimHidBackend.h"
#include "tests/sim/SimProcessor.h"
#include "tests/sim/SimPtyServer.h"

#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Inside the tests' private network namespace the PC's address is 127.0.0.1, so discovery
// goes to 127.0.0.255. TCP connections are let through to 127.x.x.x only; any other target
// is refused and recorded, so no test can reach beyond this machine.
class TestEnvironment : public RecordingEnvironment {
public:
    std::vector<SerialPortInfo> ports;
    QString nextOpenFile, nextSaveFile;
    int divisor = 10; // long waits run this many times faster

    // Long waits (watchdogs, transfer time-outs) shrink; nothing shrinks below 1 s or its own
    // length, so a reply time-out still holds on a loaded machine under a sanitizer.
    int scaleMs(int ms) const override { return std::max(ms / divisor, std::min(ms, 1000)); }
    std::vector<SerialPortInfo> serialPorts() const override { return ports; }
    // Modal dialogs are shown without blocking, so the test's event loop drives them; the
    // information dialog's text is recorded with the messages.
    int runModal(QDialog& dialog) override {
        RecordingEnvironment::runModal(dialog);
        if (auto* text = dialog.findChild<QLabel*>("lbMessage");
            text && dialog.objectName() == "fmInformation")
            messages.push_back(text->text());
        dialog.show();
        return 0;
    }
    QString chooseOpenFile(QWidget*, const QString&, const QString&) override {
        return nextOpenFile;
    }
    QString chooseSaveFile(QWidget*, const QString&, const QString&) override {
        return nextSaveFile;
    }
};

class EditorFixture : public ::testing::Test {
protected:
    static constexpr const char* UnservedDeviceIp = "127.0.0.9";

    void SetUp() override {
        auto env = std::make_unique<TestEnvironment>();
        env_ = env.get();
        Environment::set(std::move(env));
        ASSERT_TRUE(pty_.start());
        env_->ports = {{"ttySIM1", QString::fromStdString(pty_.slavePath())}};
    }

    void TearDown() override {
        main_.reset();
        EXPECT_TRUE(env_->refusedConnects.empty())
            << "a TCP connection beyond loopback was asked for";
        pty_.stop();
        Environment::set(nullptr);
    }

    // Starts the editor; its start-up scan begins on its own. Unless a test asks for the
    // Ethernet attempt (to a loopback address nobody serves, which fails at once), the
    // device address is cleared so the scan tries the serial ports only.
    void startEditor(bool withEthernet = false) {
        main_ = CreateForms();
        if (withEthernet)
            main_->SetDeviceIp(NetDiscovery::valueOf(UnservedDeviceIp));
        else
            main_->session().DeviceIp = 0;
        main_->show();
    }

    // Waits until the editor is connected and has read the processor's whole state.
    bool waitConnectedAndRead(int ms = 20000) {
        return QTest::qWaitFor(
            [this] {
                return main_->session().Connected == 1 && main_->session().tmInLevelDet->isActive();
            },
            ms);
    }

    TfmMain& editor() { return *main_; }

    // Waits until the open link has no frame in flight and none queued, twice in a row with
    // the main thread's events handled in between, so that a reply on its way has been
    // handled too. True at once without an open link; false after ms.
    bool waitLinkIdle(int ms = 5000) {
        const auto idle = [this] {
            const auto quiet = [](const auto& link) {
                return !link || (!link->IsBusy() && link->QueuedFrames() == 0);
            };
            return quiet(main_->session().ComLink) && quiet(main_->session().UsbLink) &&
                   quiet(main_->session().NetLink);
        };
        return QTest::qWaitFor(
            [&] {
                if (!idle()) return false;
                QCoreApplication::processEvents();
                return idle();
            },
            ms);
    }

    SimProcessor sim_;
    SimPtyServer pty_{sim_};
    TestEnvironment* env_ = nullptr;
    std::unique_ptr<TfmMain> main_;
};
