#include "tests/integration/EditorFixture.h"

#include "device/McsCodes.h"
#include "platform/BitmapButton.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

TEST(ScanPortOrderTest, PortsSortByTheirNumberAndKeepTheOrderOfEqualNumbers) {
    const std::vector<SerialPortInfo> listed = {{"ttyS10", "/dev/ttyS10"},
                                                {"ttyS2", "/dev/ttyS2"},
                                                {"ttyUSB1", "/dev/ttyUSB1"},
                                                {"ttyS1", "/dev/ttyS1"}};
    std::vector<QString> names;
    for (const auto& p : TfmNetwork::SortPorts(listed))
        names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<QString>{"ttyUSB1", "ttyS1", "ttyS2", "ttyS10"}));
}

using ScanTest = EditorFixture;

// Offline sends MCS_DISCONNECT, and the link closes a moment later.
TEST_F(ScanTest, OfflineClickDisconnects) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    EXPECT_EQ(editor().button("rzbMenuLink")->caption(), "Online");
    sim_.clearLog();
    editor().rzbMenuLinkClick();
    // The drain carried the disconnect and closed the link; no timer waits a second time.
    EXPECT_FALSE(editor().session().HasOpenLink());
    EXPECT_FALSE(editor().tmDisconnect->isActive());
    EXPECT_EQ(sim_.requestCount(Mcs::MCS_DISCONNECT), 1);
    EXPECT_EQ(editor().session().IsConnected(), 0);
    EXPECT_EQ(editor().button("rzbMenuLink")->caption(), "Offline");
    EXPECT_TRUE(editor().button("rzbMenuLink")->isEnabled());
    EXPECT_EQ(editor().windowTitle(), "ZX417 DSP Processor Editor V1.0");
    ASSERT_TRUE(QTest::qWaitFor([] { return fmNetwork->lblScan->text() == "Link Broken"; }, 5000));
}

// A port that cannot be opened shows "Link Broken"; its watchdog moves the scan on to the
// next port, which answers.
TEST_F(ScanTest, WatchdogMovesOnFromAPortThatCannotBeOpened) {
    env_->ports.insert(env_->ports.begin(), SerialPortInfo{"ttyS0", "/nonexistent/ttyS0"});
    startEditor();
    ASSERT_TRUE(QTest::qWaitFor([] { return fmNetwork->lblScan->text() == "Link Broken"; }, 5000));
    EXPECT_EQ(fmNetwork->lblDeviceID->text(), "");
    ASSERT_TRUE(waitConnectedAndRead());
    EXPECT_EQ(fmNetwork->Step, 2);
    EXPECT_EQ(editor().session().ComPortName(), "ttySIM1");
}

// The scan label names each port it tries, as the processor's program spells it.
TEST_F(ScanTest, ScanLabelNamesThePort) {
    SimFaults faults;
    faults.dropAll = true;
    sim_.setFaults(faults);
    startEditor();
    ASSERT_TRUE(
        QTest::qWaitFor([] { return fmNetwork->lblScan->text().startsWith("Scaning"); }, 5000));
    EXPECT_EQ(fmNetwork->lblScan->text(), "ScaningttySIM1 ......");
    EXPECT_EQ(fmNetwork->lblDeviceID->text(), "1/1");
}

// Without a processor the editor falls into demo mode and edits its own model.
TEST_F(ScanTest, DemoModeWithoutAProcessor) {
    env_->ports.clear();
    startEditor();
    ASSERT_TRUE(waitScanFoundNothing(5000));
    ASSERT_TRUE(QTest::qWaitFor([] { return fmNetwork->btnExit->isEnabled(); }, 5000));
    fmNetwork->btnExitClick();
    EXPECT_FALSE(fmNetwork->isVisible());
    EXPECT_TRUE(editor().button("rzbMenuLink")->isEnabled());
    EXPECT_EQ(editor().session().IsOnline(), 0);
    editor().model().SetGain(4, 123);
    EXPECT_EQ(editor().model().GetGain(4), 123);
    EXPECT_TRUE(editor().session().HeldChanges(false).empty()) << "nothing waits for a link";
}

// A review found the Online/Offline button greyed out for good after the scan dialog was
// closed with its close box while it scanned. Closing ends the scan as Demo does.
TEST_F(ScanTest, ClosingTheScanDialogWhileScanningEndsTheScan) {
    SimFaults faults;
    faults.dropAll = true;
    sim_.setFaults(faults);
    startEditor();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return fmNetwork->lblScan->text().startsWith("Scaning") &&
                   editor().session().OpenLinkKind() == DeviceSession::LinkKind::Com;
        },
        5000));
    EXPECT_FALSE(editor().button("rzbMenuLink")->isEnabled()) << "greyed while scanning";

    fmNetwork->close(); // as the window's close box does
    EXPECT_FALSE(fmNetwork->isVisible());
    EXPECT_FALSE(editor().session().HasOpenLink()) << "the attempt's link is closed";
    EXPECT_TRUE(editor().button("rzbMenuLink")->isEnabled());
    EXPECT_FALSE(fmNetwork->tmWatchDog->isActive()) << "no attempt goes on behind the dialog";
    EXPECT_FALSE(fmNetwork->tmRunComConnect->isActive());

    sim_.setFaults(SimFaults{});
    env_->modals.clear();
    QTest::mouseClick(editor().button("rzbMenuLink"), Qt::LeftButton);
    ASSERT_EQ(env_->modals.size(), 1u);
    EXPECT_EQ(env_->modals[0], "fmNetwork") << "a new scan";
    ASSERT_TRUE(waitConnectedAndRead());
}
