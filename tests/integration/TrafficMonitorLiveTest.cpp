/*
 * Drives the editor against the simulated processor to check the traffic monitor and the device
 * ID. The first test checks that written and read frames appear as hex lines in the monitor only
 * while it is shown, with the panel-lock code masked. The second test sets an ID through the ID/IP
 * dialog while offline, then checks that every frame of the next connection carries that ID.
 */
#include "tests/integration/EditorFixture.h"
#include "tests/integration/MonitorLines.h"

#include "device/McsCodes.h"
#include "device/McsCommands.h"
#include "dialogs/TfmHidData.h"
#include "dialogs/TfmNetworkSetup.h"
#include "dialogs/TrafficLineView.h"
#include "platform/BitmapButton.h"
#include "session/TrafficLine.h"

#include <QAbstractItemModel>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpression>

namespace {
// Builds the expected monitor line with the monitor's own formatter, so a match shows the level
// request was written and logged, not how bytes are printed.
QString frameLine(const char* prefix, const LCmd& frame) {
    const BSTM bytes = LCmd::BuildFrame(frame, 1);
    return TrafficLine::format(prefix, bytes.data(), int(bytes.size()));
}
} // namespace

using TrafficMonitorLiveTest = EditorFixture;

// The serial traffic shows on the monitor while it is visible, and only then.
TEST_F(TrafficMonitorLiveTest, SerialTrafficLinesOnlyWhileTheMonitorIsVisible) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    ASSERT_TRUE(fmHidData);
    EXPECT_TRUE(monitorLines("COM").isEmpty()) << "nothing while the monitor was never shown";

    fmHidData->show();
    const QString levelRequest = frameLine("COM W ", CM_MCS_CMD(1, Mcs::MCS_GET_LEVELS));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return monitorLines("COM W ").contains(levelRequest); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([] { return !monitorLines("COM R ").isEmpty(); }, 5000));
    // Every read line starts with these four bytes, followed by one or more uppercase two-digit
    // bytes, each with a trailing space.
    const QRegularExpression hexLine("^COM R 10 02 01 00 ([0-9A-F]{2} )+$");
    for (const QString& line : monitorLines("COM R "))
        EXPECT_TRUE(hexLine.match(line).hasMatch()) << line.toStdString();

    // The panel-lock code never shows in clear.
    const std::uint8_t code[4] = {'3', '7', '1', '9'};
    editor().SendCommand(CM_MCS_PASS_SUBMIT(1, 0, code), Send::AlwaysQueue, Send::WireFrame);
    // The four code bytes and the byte after 10 03 appear as ** in the expected line.
    const QString masked = "COM W 10 02 00 01 06 2D 00 ** ** ** ** 10 03 ** ";
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitorLines("COM W ").contains(masked); }, 5000));
    // 33 37 31 39 is the code's ASCII in hex, so no written line may carry it in clear.
    for (const QString& line : monitorLines("COM W "))
        EXPECT_FALSE(line.contains("33 37 31 39")) << line.toStdString();

    fmHidData->hide();
    // Hiding before clearing means any row counted later was added while hidden.
    fmHidData->bnClearClick();
    const int polled = sim_.requestCount(Mcs::MCS_GET_LEVELS);
    // Three more level polls prove traffic really passed while the monitor was hidden, so an empty
    // list means nothing.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return sim_.requestCount(Mcs::MCS_GET_LEVELS) >= polled + 3; }, 10000));
    ASSERT_TRUE(waitLinkIdle()); // the last replies have reached the main thread
    EXPECT_EQ(fmHidData->hbHidData->model()->rowCount(), 0) << "no line while hidden";

    fmHidData->show();
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return !monitorLines("COM W ").isEmpty() && !monitorLines("COM R ").isEmpty(); },
        5000));
}

// The ID set in the ID/IP dialog goes into every frame of the next connection, so a
// processor with that ID is found and read.
TEST_F(TrafficMonitorLiveTest, IdSetThroughTheDialogAddressesTheProcessor) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    editor().rzbMenuLinkClick(); // Offline
    ASSERT_TRUE(QTest::qWaitFor([this] { return !editor().session().HasOpenLink(); }, 5000));

    fmNetwork->btnIdClick();
    ASSERT_FALSE(env_->modals.empty());
    EXPECT_EQ(env_->modals.back(), "fmNetworkSetup");
    ASSERT_TRUE(fmNetworkSetup->isVisible());
    EXPECT_TRUE(fmNetworkSetup->edIp1->isEnabled()) << "offline: the boxes can be edited";
    EXPECT_EQ(fmNetworkSetup->edId->text(), "1");
    // The ID box sits in a hidden group; typed into directly.
    fmNetworkSetup->edId->setText("7");
    QTest::mouseClick(fmNetworkSetup->bnSet, Qt::LeftButton);
    EXPECT_FALSE(fmNetworkSetup->isVisible());
    // Set hands the ID to the session's commands at once, before any reconnect.
    EXPECT_EQ(editor().session().commands().GetDeviceId(), 7);
    EXPECT_EQ(editor().label("lbShowIdNumber")->text(), "ID : 7");

    // The simulator now takes ID 7, so the read below completes only if the frames carry it.
    sim_.setUnitId(7);
    sim_.clearLog();
    editor().rzbMenuLinkClick(); // Online
    ASSERT_TRUE(waitConnectedAndRead());
    const std::vector<SimLogEntry> log = sim_.log();
    ASSERT_FALSE(log.empty());
    for (const SimLogEntry& e : log) {
        EXPECT_EQ(e.unitId, 7) << "code " << int(e.code);
        EXPECT_TRUE(e.forUs);
    }
    // Thirteen parameter reads, the same count as any full read, so the new ID loses no block.
    EXPECT_EQ(sim_.requestCount(Mcs::MCS_READ_PARAMETERS), 13);
}
