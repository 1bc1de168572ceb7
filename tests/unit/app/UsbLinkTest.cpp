// The main window's HID side against the simulated controller: which device it holds, the
// traffic lines of the link's writes and reads, unplugging and read errors. The report
// layout and the transport's reads and writes are tested in HidTransportTest.
#include "app/Startup.h"
#include "app/TfmMain.h"
#include "device/McsCodes.h"
#include "device/McsCommands.h"
#include "device/links/LinkCodes.h"
#include "dialogs/TfmNetwork.h"
#include "platform/Environment.h"
#include "tests/RecordingEnvironment.h"
#include "tests/SessionTestAccess.h"
#include "tests/TestFrames.h"
#include "tests/TestHex.h"
#include "tests/sim/SimHidBackend.h"
#include "tests/sim/SimProcessor.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr std::uint16_t ProcessorVendor = 0x0168;
constexpr std::uint16_t ProcessorProduct = 0x0821;
constexpr int NoLinkTimeoutMs = 60000; // keeps an unanswered link from giving up mid-test

BSTM connectReply(std::uint8_t unit) {
    return reply(unit, Mcs::MCS_CONNECT);
}

// The monitor line of a report carrying frame, as the traffic monitor shows it.
QString usbLine(const char* direction, const BSTM& frame) {
    return QString("USB %1 00  %2 ").arg(direction, QString::fromStdString(hexFromBytes(frame)));
}

std::vector<std::uint8_t> report64(const BSTM& frame) {
    std::vector<std::uint8_t> r(SimHidDevice::InputReportBytes, 0);
    std::copy(frame.begin(), frame.end(), r.begin());
    return r;
}

class UsbLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto env = std::make_unique<RecordingEnvironment>();
        env_ = env.get();
        Environment::set(std::move(env));
    }
    void TearDown() override {
        main_.reset();
        Environment::set(nullptr);
    }

    std::shared_ptr<SimHidDevice> plug(std::uint16_t vendor = ProcessorVendor,
                                       std::uint16_t product = ProcessorProduct,
                                       SimProcessor* processor = nullptr) {
        return env_->hidDevices.plug(vendor, product, processor);
    }

    void start() {
        main_ = CreateForms();
        main_->tmStartConnect->stop(); // no scan unless a test starts one
        main_->session().SetDeviceIp(0);
        main_->session().SetTrafficSink([this](const QString& line) { lines.push_back(line); });
        main_->session().SetTrafficMonitorVisible(true);
    }

    // Opens a USB link whose connect frame stays unanswered, and waits for that frame's
    // "USB W " line, so later lines are the test's own.
    void openQuietLink() {
        m().OpenUsbLink();
        ASSERT_EQ(m().session().OpenLinkKind(), DeviceSession::LinkKind::Usb);
        SessionTestAccess::exchangeSink(m().session()).SetLinkTimeout(NoLinkTimeoutMs);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !lines.empty(); }, 5000));
        writeLine = lines.front();
        lines.clear();
    }

    // The scan connected and read the processor (read spies on the read's end), and its
    // dialog closed on that success.
    bool waitConnectedAndScanClosed(const QSignalSpy& read) {
        return QTest::qWaitFor(
            [&] {
                return m().session().IsConnected() && read.count() > 0 && !fmNetwork->isVisible();
            },
            20000);
    }

    // The session holds a device, and it is d that the controller handed out.
    bool heldIs(const std::shared_ptr<SimHidDevice>& d) {
        return m().session().HasHidDevice() && d->isCheckedOut();
    }
    QString status() { return m().label("lbStatus")->text(); }
    TfmMain& m() { return *main_; }

    RecordingEnvironment* env_ = nullptr;
    // The processor behind a plugged device: it outlives the main window, whose open link
    // still writes to it until TearDown closes it (a simulator local to a test was gone by
    // then, and the link's last polls wrote into freed memory).
    SimProcessor processor_;
    std::unique_ptr<TfmMain> main_;
    std::vector<QString> lines;
    QString writeLine; // the connect frame's line
};

} // namespace

TEST_F(UsbLinkTest, StartUpHoldsTheLastProcessorListed) {
    struct Id {
        std::uint16_t vendor, product;
    };
    const struct {
        const char* name;
        std::vector<Id> devices;
        int held; // index of the held device, -1 none
    } cases[] = {
        {"nothing attached", {}, -1},
        {"other devices only",
         {{0x046D, 0xC077}, {ProcessorVendor, 0x0822}, {0x0169, ProcessorProduct}},
         -1},
        {"processor behind others",
         {{0x046D, 0xC077}, {ProcessorVendor, 0x0822}, {ProcessorVendor, ProcessorProduct}},
         2},
        {"two processors",
         {{ProcessorVendor, ProcessorProduct}, {ProcessorVendor, ProcessorProduct}, {0x046D, 1}},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        std::vector<std::shared_ptr<SimHidDevice>> devices;
        for (const Id& id : c.devices)
            devices.push_back(plug(id.vendor, id.product));
        start();
        if (c.held < 0) {
            EXPECT_FALSE(m().session().HasHidDevice());
            EXPECT_NE(status(), "Detect HID");
        } else {
            EXPECT_TRUE(heldIs(devices[std::size_t(c.held)]));
            EXPECT_EQ(status(), "Detect HID");
        }
        for (int i = 0; i < int(devices.size()); ++i)
            EXPECT_EQ(devices[std::size_t(i)]->isCheckedOut(), i == c.held) << "device " << i;
        if (c.held >= 0) {
            // A recheck takes the same device out again, and the link writes to it alone.
            m().RecheckHidDevice();
            openQuietLink();
            for (int i = 0; i < int(devices.size()); ++i) {
                const auto& d = devices[std::size_t(i)];
                EXPECT_EQ(d->isCheckedOut(), i == c.held) << "device " << i;
                EXPECT_EQ(d->writtenReports().empty(), i != c.held) << "device " << i;
            }
        }
        TearDown();
    }
}

TEST_F(UsbLinkTest, ArrivingProcessorIsHeldAndTheScanStartsWithUsb) {
    start();
    ASSERT_FALSE(m().session().HasHidDevice());
    const auto device = plug();
    EXPECT_TRUE(heldIs(device));
    fmNetwork->StartScan();
    EXPECT_EQ(fmNetwork->lblScan->text(), "Scan USB");
    EXPECT_EQ(fmNetwork->lblDeviceID->text(), "1/1");
    fmNetwork->tmRunUsbConnect->stop();
    fmNetwork->tmWatchDog->stop();
}

TEST_F(UsbLinkTest, LinkWritesReachTheMonitorAsUsbWLines) {
    const auto device = plug();
    start();
    openQuietLink();
    const BSTM connect = LCmd::BuildFrame(CM_MCS_CMD(1, Mcs::MCS_CONNECT), 1);
    EXPECT_EQ(writeLine, usbLine("W", connect));
    EXPECT_GE(device->writtenReports().size(), 1u);
}

TEST_F(UsbLinkTest, InputReportHandsItsFrameToTheLink) {
    const auto device = plug();
    start();
    openQuietLink();
    env_->hidDevices.deliver(device, report64(connectReply(1)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lines.empty(); }, 5000));
    EXPECT_EQ(lines[0], usbLine("R", connectReply(1))) << "the 9 frame bytes of a 64-byte report";
    EXPECT_TRUE(QTest::qWaitFor([&] { return m().session().IsOnline() == 1; }, 5000))
        << "the connect reply was assembled";
}

TEST_F(UsbLinkTest, InputReportListsOnlyTheBytesOfItsFrame) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> data;
        const char* line; // nullptr: nothing handed over
    } cases[] = {
        {"frame shorter than the report",
         {0x10, 0x02, 0x01, 0x00, 0x01, 0x10, 0x10, 0x03, 0x13, 0xEE, 0xEE},
         "USB R 00  10 02 01 00 01 10 10 03 13 "},
        {"report shorter than its frame",
         {0x10, 0x02, 0x01, 0x00, 0x05, 0x10},
         "USB R 00  10 02 01 00 05 10 "},
        {"length byte read as negative",
         {0x10, 0x02, 0x01, 0x00, 0xF0, 0x10, 0x10, 0x03, 0x00},
         nullptr},
        {"no length byte", {0x10, 0x02, 0x01, 0x00}, nullptr},
    };
    // A whole report of another unit after each case: its line shows that the worker has
    // read the case's report, and the exchange drops its frame.
    const BSTM marker = reply(9, Mcs::REPLY_CONNECT);
    const QString markerLine = usbLine("R", marker);
    const auto device = plug();
    start();
    openQuietLink();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        env_->hidDevices.deliver(device, c.data);
        env_->hidDevices.deliver(device, report64(marker));
        std::vector<QString> reads; // the first case's frame answers the connect request
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                reads.clear();
                std::copy_if(lines.begin(), lines.end(), std::back_inserter(reads),
                             [](const QString& l) { return l.startsWith("USB R "); });
                return !reads.empty() && reads.back() == markerLine;
            },
            5000));
        if (c.line)
            EXPECT_EQ(reads, (std::vector<QString>{c.line, markerLine}));
        else
            EXPECT_EQ(reads, std::vector<QString>{markerLine});
    }
}

TEST_F(UsbLinkTest, ReportsWithoutALinkAreDropped) {
    const auto device = plug();
    start();
    env_->hidDevices.deliver(device, report64(connectReply(1))); // handled at once
    QCoreApplication::processEvents();
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(m().session().IsOnline(), 0);
}

TEST_F(UsbLinkTest, UnplugWhileLinkedStartsLinkBrokenAndEndsCleanly) {
    const auto device = plug();
    start();
    m().show();
    openQuietLink();
    env_->hidDevices.unplug(device);
    EXPECT_FALSE(m().session().HasHidDevice());
    EXPECT_EQ(status(), "OffLine");
    EXPECT_TRUE(m().tmLinkBroken->isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m().session().HasOpenLink(); }, 5000));
    EXPECT_FALSE(m().tmLinkBroken->isActive());
    ASSERT_FALSE(env_->modals.empty());
    EXPECT_EQ(env_->modals.back(), "fmNetwork") << "the scan dialog is shown again";
    EXPECT_TRUE(QTest::qWaitFor([&] { return fmNetwork->lblScan->text() == "Link Broken"; }, 5000));
}

TEST_F(UsbLinkTest, UnplugOfAnotherDeviceChangesNothing) {
    const auto held = plug();
    const auto mouse = plug(0x046D, 0xC077);
    start();
    ASSERT_TRUE(heldIs(held));
    openQuietLink();
    env_->hidDevices.unplug(mouse);
    EXPECT_TRUE(heldIs(held));
    EXPECT_FALSE(m().tmLinkBroken->isActive());
    // A second processor arriving and leaving while linked does not take the link's place.
    const auto second = plug();
    EXPECT_TRUE(heldIs(held));
    EXPECT_FALSE(second->isCheckedOut());
    env_->hidDevices.unplug(second);
    EXPECT_TRUE(heldIs(held));
    EXPECT_FALSE(m().tmLinkBroken->isActive());
    // The link still reads the held device: its connect reply comes through.
    env_->hidDevices.deliver(held, report64(connectReply(1)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m().session().IsOnline(); }, 5000));
}

TEST_F(UsbLinkTest, UnplugWithoutLinkOnlyLetsTheDeviceGo) {
    const auto device = plug();
    start();
    m().show();
    env_->hidDevices.unplug(device);
    EXPECT_FALSE(m().session().HasHidDevice());
    EXPECT_EQ(status(), "OffLine");
    EXPECT_FALSE(m().tmLinkBroken->isActive());
}

// A device that cannot be read shows the system's words and ends its link at once, not after
// the re-sends; the device itself stays held.
TEST_F(UsbLinkTest, ReadErrorShowsTheSystemMessageAndEndsTheLinkAtOnce) {
    const auto device = plug();
    start();
    openQuietLink();
    env_->hidDevices.failRead(device, EIO);
    ASSERT_EQ(env_->messages.size(), 1u);
    EXPECT_EQ(env_->messages[0], "READ ERROR: " + QString::fromLocal8Bit(std::strerror(EIO)));
    EXPECT_FALSE(m().session().HasOpenLink());
    EXPECT_TRUE(heldIs(device));
}

TEST_F(UsbLinkTest, RecheckChecksTheHeldDeviceInAndOutAgain) {
    const auto device = plug();
    start();
    ASSERT_EQ(device->checkOuts(), 1);
    m().RecheckHidDevice();
    EXPECT_EQ(device->checkOuts(), 2);
    EXPECT_TRUE(heldIs(device));
    EXPECT_TRUE(device->isCheckedOut());
}

TEST_F(UsbLinkTest, ClosingTheWindowChecksTheDeviceIn) {
    const auto device = plug();
    start();
    openQuietLink();
    main_.reset();
    EXPECT_FALSE(device->isCheckedOut());
    // Reports and arrivals after the window has gone reach nobody.
    env_->hidDevices.deliver(device, report64(connectReply(1)));
    plug();
}

// An unplug starts tmLinkBroken; the worker's failed write at that moment ends the link at
// once. The timer that still fires later belongs to that ended link: it neither closes the
// link the user opened since nor takes the lost changes off the scan dialog.
TEST_F(UsbLinkTest, AnUnplugAndAFailedWriteEndTheLinkOnce) {
    const auto device = plug();
    start();
    m().show();
    openQuietLink();
    SessionTestAccess::GoOnlineWithoutHandshake(m().session(), false);
    m().session().commands().SendCommand(CM_MCS_GAIN(1, 2, 100), Send::ReplaceWaiting,
                                         Send::WireFrame);
    const std::uint64_t generation = m().session().OpenLinkGeneration();
    env_->hidDevices.unplug(device);
    ASSERT_TRUE(m().tmLinkBroken->isActive());
    SessionTestAccess::linkOwner(m().session())
        .OnLinkNotify(LinkNotify::LINK_PORT_ERROR, 0, generation);
    EXPECT_FALSE(m().session().HasOpenLink()) << "ended at once";
    ASSERT_TRUE(QTest::qWaitFor([&] { return fmNetwork->lblScan->text().contains("gain"); }, 5000))
        << fmNetwork->lblScan->text().toStdString();
    const QString report = fmNetwork->lblScan->text();

    // The user plugs the processor in again and a new link opens before the timer fires.
    plug();
    m().RecheckHidDevice();
    openQuietLink();
    const std::uint64_t next = m().session().OpenLinkGeneration();
    ASSERT_NE(next, generation);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m().tmLinkBroken->isActive(); }, 5000));
    // A report it asked for would show when the scan dialog's report timer runs out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fmNetwork->tmLinkBroken->isActive(); }, 5000));
    EXPECT_EQ(m().session().OpenLinkGeneration(), next) << "the new link stays open";
    EXPECT_EQ(fmNetwork->lblScan->text(), report) << "the report stays on screen";
}

// The processor is pulled out of a connected editor and its link ends at once (the worker's
// write to the device failed); tmLinkBroken, started by the unplug, still runs. The user plugs
// the processor in again and clicks Online at once: the scan opens a new link before that
// timer fires. The timer, and a late notice of the ended link, belong to that link: neither
// closes the new link nor shows the scan dialog again.
TEST_F(UsbLinkTest, WhatIsLeftOfAnUnpluggedLinkLeavesTheReconnectedOneAlone) {
    env_->modal = RecordingEnvironment::Modal::Show;
    auto device = plug(ProcessorVendor, ProcessorProduct, &processor_);
    start();
    m().show();
    QSignalSpy read(&m().session().exchange(), &DeviceExchange::readFinished);
    m().rzbMenuLinkClick(); // Online: the scan finds the processor on USB
    ASSERT_TRUE(waitConnectedAndScanClosed(read));
    const std::uint64_t first = m().session().OpenLinkGeneration();

    env_->hidDevices.unplug(device);
    ASSERT_TRUE(m().tmLinkBroken->isActive());
    SessionTestAccess::linkOwner(m().session()).OnLinkNotify(LinkNotify::LINK_PORT_ERROR, 0, first);
    ASSERT_FALSE(m().session().HasOpenLink()) << "ended at once";
    device = plug(ProcessorVendor, ProcessorProduct, &processor_);
    read.clear();
    m().rzbMenuLinkClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m().session().HasOpenLink(); }, 5000));
    const std::uint64_t second = m().session().OpenLinkGeneration();
    ASSERT_NE(second, first);
    const auto scanRuns = [&] {
        return std::count(env_->modals.begin(), env_->modals.end(), "fmNetwork");
    };
    const auto scans = scanRuns();

    // The ended link's late notice, as its mailbox would still hand it over.
    SessionTestAccess::linkOwner(m().session()).OnLinkNotify(LinkNotify::LINK_PORT_ERROR, 0, first);
    EXPECT_EQ(m().session().OpenLinkGeneration(), second) << "closed by a late notice";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m().tmLinkBroken->isActive(); }, 5000));
    // A report it asked for would show when the scan dialog's report timer runs out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fmNetwork->tmLinkBroken->isActive(); }, 5000));
    EXPECT_EQ(m().session().OpenLinkGeneration(), second) << "closed by the old link's timer";

    ASSERT_TRUE(waitConnectedAndScanClosed(read)) << fmNetwork->lblScan->text().toStdString();
    EXPECT_EQ(m().session().OpenLinkGeneration(), second);
    EXPECT_EQ(scanRuns(), scans) << "the scan dialog was shown again";
    EXPECT_EQ(m().label("lbLinkPort")->text(), "Connected Port => USB");
}

// The processor is pulled out twice within tmLinkBroken's time: the first link ended at once
// (its write failed), the second is unplugged while the first unplug's timer still runs. That
// timer ends the second link when it fires: it is the open link's unplug it stands for now.
TEST_F(UsbLinkTest, ASecondUnplugWhileTheFirstOnesTimerRunsEndsTheLaterLink) {
    auto device = plug();
    start();
    m().show();
    openQuietLink();
    SessionTestAccess::GoOnlineWithoutHandshake(m().session(), false);
    const std::uint64_t first = m().session().OpenLinkGeneration();
    env_->hidDevices.unplug(device);
    SessionTestAccess::linkOwner(m().session()).OnLinkNotify(LinkNotify::LINK_PORT_ERROR, 0, first);
    ASSERT_FALSE(m().session().HasOpenLink()) << "ended at once";

    device = plug();
    m().RecheckHidDevice();
    openQuietLink();
    SessionTestAccess::GoOnlineWithoutHandshake(m().session(), false);
    ASSERT_NE(m().session().OpenLinkGeneration(), first);
    const std::size_t modals = env_->modals.size();
    env_->hidDevices.unplug(device);
    ASSERT_TRUE(m().tmLinkBroken->isActive()) << "the first unplug's timer";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m().tmLinkBroken->isActive(); }, 5000));
    EXPECT_FALSE(m().session().HasOpenLink()) << "the unplugged link is still open";
    EXPECT_EQ(env_->modals.size(), modals + 1) << "the scan dialog is shown again";
}
