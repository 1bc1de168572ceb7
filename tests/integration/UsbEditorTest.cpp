// The editor over USB: the simulator answers through a simulated HID device; no serial
// port and no device address, so USB is the only link the scan can find.
#include "tests/integration/EditorFixture.h"
#include "tests/integration/MenuClick.h"
#include "tests/integration/MonitorLines.h"

#include "device/McsCodes.h"
#include "dialogs/TfmHidData.h"
#include "dialogs/TfmLockSetup.h"
#include "dialogs/TfmProcess.h"
#include "dialogs/TrafficLineView.h"
#include "platform/BitmapButton.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

namespace {
// The vendor and product ids every plug in this file uses, so the device the scan finds is the one
// answering through sim_.
constexpr std::uint16_t ProcessorVendor = 0x0168;
constexpr std::uint16_t ProcessorProduct = 0x0821;

// Editor tests where the simulator is reachable through one plugged HID device and nothing else.
class UsbEditorTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // With the ports cleared, no serial port is left to scan, so a connection can only come
        // over USB.
        env_->ports.clear();
        // The device is kept so a test can unplug this very device or make it refuse to open;
        // passing &sim_ makes the simulator answer through it.
        device_ = env_->hidDevices.plug(ProcessorVendor, ProcessorProduct, &sim_);
    }

    bool waitMetersPolled() {
        // Counts from the current total, so level requests from before the call do not count; two
        // more show the polling goes on, not one request.
        const int before = sim_.requestCount(Mcs::MCS_GET_LEVELS);
        return QTest::qWaitFor([&] { return sim_.requestCount(Mcs::MCS_GET_LEVELS) >= before + 2; },
                               10000);
    }

    std::shared_ptr<SimHidDevice> device_;
};

} // namespace

TEST_F(UsbEditorTest, StartUpScanTriesUsbConnectsAndReadsTheWholeImage) {
    PresetImage image = FactoryPresetBlock();
    // A byte the factory image does not hold, so a model equal to the image proves it was read
    // from the device and not defaulted.
    image[Preset::GainOffset(5)] = 123; // something the factory image does not hold
    sim_.setCurrentImage(image);
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    EXPECT_EQ(fmNetwork->lblScan->text(), "Scan USB");
    EXPECT_EQ(fmNetwork->lblDeviceID->text(), "1/1");
    EXPECT_TRUE(QTest::qWaitFor([] { return !fmNetwork->isVisible(); }, 5000))
        << "the scan dialog closes on success";
    EXPECT_FALSE(fmProcess->isVisible());
    ASSERT_EQ(editor().session().OpenLinkKind(), DeviceSession::LinkKind::Usb);
    const PresetImage& model = editor().model().GetImage();
    // The comparison starts at byte 2, so the first two bytes of the image are left unchecked.
    EXPECT_TRUE(std::equal(model.begin() + 2, model.end(), image.begin() + 2))
        << "bytes 2..609 as read";
    EXPECT_EQ(editor().label("lbLinkPort")->text(), "Connected Port => USB");
    // Exact request counts for one whole read, so a read that repeats or skips a request fails
    // here.
    EXPECT_EQ(sim_.requestCount(Mcs::MCS_READ_PARAMETERS), 13);
    EXPECT_EQ(sim_.requestCount(Mcs::MCS_GET_PRESET_NAME), 30);
    EXPECT_TRUE(waitMetersPolled()) << "the level meters are polled over USB";
    EXPECT_TRUE(env_->connects.empty()) << "no TCP connection was tried";
    // Each output report the editor wrote must be 65 bytes long and begin with 0.
    for (const auto& report : device_->writtenReports()) {
        ASSERT_EQ(report.size(), 65u);
        EXPECT_EQ(report[0], 0);
    }
}

TEST_F(UsbEditorTest, UnplugEndsTheLinkAndTheScanDialogShowsAgain) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    // Cleared so the later check sees only the windows shown after the unplug.
    env_->modals.clear();
    // The spies exist before the unplug, so signals emitted during it are counted.
    QSignalSpy metersReset(&editor().session(), &DeviceSession::metersReset);
    QSignalSpy chainsCleared(&editor().session().exchange(), &DeviceExchange::chainsCleared);
    // HasHidDevice is false right after the call, while the end of the link is only waited for
    // below.
    env_->hidDevices.unplug(device_);
    EXPECT_FALSE(editor().session().HasHidDevice());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !editor().session().HasOpenLink() && editor().session().IsConnected() == 0; },
        5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fmNetwork->lblScan->text() == "Link Broken"; }, 5000));
    EXPECT_TRUE(fmNetwork->isVisible());
    ASSERT_FALSE(env_->modals.empty());
    EXPECT_EQ(env_->modals.back(), "fmNetwork");
    EXPECT_GE(chainsCleared.count(), 1) << "no step waits for the link that ended";
    EXPECT_TRUE(editor().session().Unsettled(false).empty());
    EXPECT_GE(metersReset.count(), 1) << "the meters stop with the link";
    EXPECT_TRUE(editor().label("lbLinkPort")->text().isEmpty());
    EXPECT_TRUE(editor().button("rzbMenuLink")->isEnabled());
    EXPECT_TRUE(fmNetwork->btnOK->isEnabled());

    // Without the device a new scan finds nothing; plugged in again, it connects again.
    fmNetwork->btnOKClick();
    ASSERT_TRUE(waitScanFoundNothing(5000));
    device_ = env_->hidDevices.plug(ProcessorVendor, ProcessorProduct, &sim_);
    EXPECT_TRUE(editor().session().HasHidDevice());
    fmNetwork->btnOKClick();
    // The label reads "Scan USB" straight after the click, before any event is processed.
    EXPECT_EQ(fmNetwork->lblScan->text(), "Scan USB");
    EXPECT_TRUE(waitConnectedAndRead());
}

TEST_F(UsbEditorTest, UnplugWhileReadingEndsTheChainCleanly) {
    SimFaults faults;
    // Each reply held 5 ms stretches the read so the unplug lands in its middle.
    faults.delayMs = 5; // the read takes long enough to be cut in half
    sim_.setFaults(faults);
    startEditor();
    // Waits for at least 3 of the 13 parameter reads a whole read makes, so the unplug cuts the
    // read short.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sim_.requestCount(Mcs::MCS_READ_PARAMETERS) >= 3; }, 20000));
    QSignalSpy chainsCleared(&editor().session().exchange(), &DeviceExchange::chainsCleared);
    env_->hidDevices.unplug(device_);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor().session().HasOpenLink(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fmNetwork->lblScan->text() == "Link Broken"; }, 5000));
    EXPECT_GE(chainsCleared.count(), 1) << "the read's steps end with the link";
    // No unfinished operation means no step still waits on the link that ended.
    EXPECT_TRUE(editor().session().exchange().UnfinishedOperations().empty());
    EXPECT_FALSE(fmProcess->isVisible()) << "the progress window closes with the chain";
}

using UsbScanTest = EditorFixture;

// A held HID device that answers nothing: the scan moves on to the serial port (2/2).
TEST_F(UsbScanTest, SilentUsbDeviceThenSerialPort) {
    // With nullptr for the processor the device is listed but answers nothing.
    env_->hidDevices.plug(ProcessorVendor, ProcessorProduct, nullptr);
    startEditor();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fmNetwork->lblScan->text() == "Scan USB"; }, 5000));
    // "1/2" while USB is tried and "2/2" once connected: the scan moved on to the second of two
    // candidates, which the next check shows is the serial link.
    EXPECT_EQ(fmNetwork->lblDeviceID->text(), "1/2");
    ASSERT_TRUE(waitConnectedAndRead());
    EXPECT_EQ(fmNetwork->lblDeviceID->text(), "2/2");
    EXPECT_EQ(editor().session().OpenLinkKind(), DeviceSession::LinkKind::Com);
}

// A processor the user may not open (no udev rule) is named with the reason after "No Device
// found.", not skipped in silence; once it may be opened, a new scan finds it.
TEST_F(UsbEditorTest, ProcessorThatCannotBeOpenedIsNamedWithTheReason) {
    device_->refuseOpen("Permission denied");
    startEditor();
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            return fmNetwork->lblScan->text().startsWith("No Device found.") &&
                   fmNetwork->btnOK->isEnabled();
        },
        5000));
    EXPECT_EQ(fmNetwork->lblScan->text(),
              "No Device found.\nUSB: processor found but cannot be opened (Permission denied)");
    EXPECT_FALSE(editor().session().HasOpenLink());

    // An empty reason lets the device open again; the click rescans with the same editor.
    device_->refuseOpen(QString());
    QTest::mouseClick(fmNetwork->btnOK, Qt::LeftButton);
    ASSERT_TRUE(waitConnectedAndRead());
    EXPECT_EQ(editor().session().OpenLinkKind(), DeviceSession::LinkKind::Usb);
    EXPECT_TRUE(editor().session().HidOpenError().isEmpty());
}

// Over USB the lock frame reached the monitor with the code in clear; its code bytes and
// checksum show as "** " as on the other links.
TEST_F(UsbEditorTest, LockCodeWrittenOverUsbShowsMaskedInTheMonitor) {
    // Both settings scopes point into an empty temporary directory, so the lock dialog shows the
    // default code the check below expects.
    QTemporaryDir settingsDir; // the default code comes from settings the test controls
    ASSERT_TRUE(settingsDir.isValid());
    for (auto scope : {QSettings::UserScope, QSettings::SystemScope})
        QSettings::setPath(QSettings::NativeFormat, scope, settingsDir.path());
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    ASSERT_EQ(editor().session().OpenLinkKind(), DeviceSession::LinkKind::Usb);
    // The monitor is opened first, since the wait message ties the USB write lines to its being
    // open.
    fmHidData->show();
    ASSERT_TRUE(QTest::qWaitFor([] { return !monitorLines("USB W ").isEmpty(); }, 5000))
        << "the meter polls show while the monitor is open";

    clickMenuItem(editor(), "Setting", "Lock");
    ASSERT_TRUE(fmLockSetup->isVisible());
    ASSERT_EQ(fmLockSetup->edName->text(), "3719");
    QTest::mouseClick(fmLockSetup->btnOK, Qt::LeftButton);

    // The expected monitor line for the lock frame, with the masked bytes shown as "** ".
    const QString masked = "USB W 00  10 02 00 01 05 2F ** ** ** ** 10 03 ** ";
    EXPECT_TRUE(QTest::qWaitFor([&] { return monitorLines("USB W ").contains(masked); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([this] { return sim_.isLocked(); }, 5000))
        << "the lock frame reached the processor";
    // No USB write line may hold that byte sequence, whichever frame it came from.
    for (const QString& line : monitorLines("USB W "))
        EXPECT_FALSE(line.contains("33 37 31 39")) << line.toStdString();
}
