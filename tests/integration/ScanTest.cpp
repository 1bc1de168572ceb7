#include "tests/integration/EditorFixture.h"
#include "tests/integration/MenuClick.h"

#include "device/McsCodes.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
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
    EXPECT_TRUE(editor().session().Unsettled(false).empty()) << "nothing waits for a link";
}

// Closing the scan dialog with its close box while it scans ends the scan as Demo does: the
// attempt's link is closed, no attempt goes on behind it, and the Online/Offline button is
// enabled again for a new scan.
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

namespace {

// A key as the user types it: to the focused control of the active window, from where it
// travels up to the dialog. autoRepeat: a key held down.
void typeKey(Qt::Key key, bool autoRepeat = false) {
    QWidget* target = QApplication::focusWidget();
    if (!target) target = QApplication::activeWindow();
    ASSERT_NE(target, nullptr) << "no window has the keyboard";
    const QString text = key == Qt::Key_Space                           ? QString(" ")
                         : key == Qt::Key_Escape                        ? QString(QChar(27))
                         : key == Qt::Key_Tab || key == Qt::Key_Backtab ? QString()
                                                                        : QString("\r");
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text, autoRepeat);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text, autoRepeat);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

// A key held down as the X server repeats it: a release and a press at the same moment, the
// press not marked as a repeat (the platform marks it only when it sees the two together).
void repeatUnmarked(Qt::Key key, quint64 time) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "no window has the keyboard";
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    release.setTimestamp(time);
    press.setTimestamp(time);
    QApplication::sendEvent(target, &release);
    QApplication::sendEvent(target, &press);
}

// The keys of a user who typed on as the report appeared: the Return meant for the gain box,
// Enter, Escape, Space and a Return held down.
void typeStrayKeys() {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Space})
        typeKey(key);
    for (int repeat = 0; repeat < 3; ++repeat)
        typeKey(Qt::Key_Return, repeat > 0);
}

// The scan dialog shown over the main window, activated as the window manager does
// (offscreen, a window shown again is not activated).
bool activateScanDialog() {
    fmNetwork->activateWindow();
    QApplication::setActiveWindow(fmNetwork);
    return QTest::qWaitFor([] { return QApplication::activeWindow() == fmNetwork; });
}

} // namespace

// The processor stops while the user types a gain: Return or Escape typed as the link-end report
// appears neither starts a scan ("Scaning" has the focus) nor takes the report naming the gain
// away; a button clicked, or reached with Tab and pressed, acts.
TEST_F(ScanTest, LinkEndReportOutlastsKeysTypedAsItAppears) {
    enum class Outcome { Scans, ClosesOffline }; // closed, the Online button scans later
    const struct {
        const char* name;
        const char* gain;          // typed into Out1's box: a change in each case
        std::vector<Qt::Key> keys; // to reach the button and press it; none: a click on btnOK
        Outcome outcome;
    } cases[] = {
        {"Tab to Scaning, Return", "-3", {Qt::Key_Tab, Qt::Key_Return}, Outcome::Scans},
        {"a click on Scaning", "-4", {}, Outcome::Scans},
        {"Shift+Tab to Demo, Space",
         "-5",
         {Qt::Key_Backtab, Qt::Key_Space},
         Outcome::ClosesOffline},
    };
    startEditor();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(waitConnectedAndRead());
        ASSERT_TRUE(waitScanSettled(editor()));
        ASSERT_TRUE(waitLinkIdle());
        SimFaults stopped;
        stopped.dropAll = true;
        sim_.setFaults(stopped);
        EditBox* gain = editor().gainEdit(2);
        QTest::mouseClick(gain, Qt::LeftButton);
        gain->clear();
        QTest::keyClicks(gain, c.gain);
        QTest::keyClick(gain, Qt::Key_Return);

        // The dialog comes; the report shows in it a moment later. Keys typed on meanwhile
        // and once it shows leave it alone.
        ASSERT_TRUE(QTest::qWaitFor([] { return fmNetwork->isVisible(); }, 20000));
        sim_.clearLog();
        ASSERT_TRUE(activateScanDialog());
        typeStrayKeys();
        ASSERT_TRUE(QTest::qWaitFor([] { return !fmNetwork->tmLinkBroken->isActive(); }, 5000));
        const QString report = fmNetwork->lblScan->text();
        ASSERT_TRUE(report.startsWith("Link Broken\n") && report.contains("Out1 gain"))
            << report.toStdString();
        typeStrayKeys();
        ASSERT_TRUE(waitScanSettled(editor()));
        EXPECT_TRUE(fmNetwork->isVisible()) << "a stray key closed the report";
        EXPECT_EQ(fmNetwork->lblScan->text(), report) << "a stray key took the report away";
        EXPECT_EQ(sim_.requestCount(Mcs::MCS_CONNECT), 0) << "a stray key started a scan";
        EXPECT_EQ(QApplication::focusWidget(), fmNetwork->lblScan) << "the report has the focus";
        for (QPushButton* b : {fmNetwork->btnOK, fmNetwork->btnId, fmNetwork->btnExit})
            EXPECT_FALSE(b->isDefault())
                << b->objectName().toStdString() << " looks pressed by Enter";

        // The user acts on a button.
        if (c.keys.empty()) {
            QTest::mouseClick(fmNetwork->btnOK, Qt::LeftButton);
        } else {
            for (Qt::Key key : c.keys)
                typeKey(key);
        }
        if (c.outcome == Outcome::ClosesOffline) {
            EXPECT_FALSE(fmNetwork->isVisible());
            EXPECT_EQ(sim_.requestCount(Mcs::MCS_CONNECT), 0);
            ASSERT_TRUE(editor().button("rzbMenuLink")->isEnabled());
            QTest::mouseClick(editor().button("rzbMenuLink"), Qt::LeftButton); // later: Online
            ASSERT_TRUE(activateScanDialog());
        }
        ASSERT_TRUE(waitScanFoundNothing()) << "a scan ran and found nothing";
        // With no report shown the dialog's keys are its own again: Enter scans, Escape ends
        // the scan as Demo does.
        typeKey(Qt::Key_Return);
        EXPECT_TRUE(fmNetwork->lblScan->text().startsWith("Scaning")) << "Enter scans";
        typeKey(Qt::Key_Escape);
        EXPECT_FALSE(fmNetwork->isVisible()) << "Escape closes a scan";
        EXPECT_FALSE(editor().session().HasOpenLink());
        ASSERT_TRUE(editor().button("rzbMenuLink")->isEnabled());

        // Online again for the next case.
        sim_.setFaults({});
        QTest::mouseClick(editor().button("rzbMenuLink"), Qt::LeftButton);
    }
}

// Escape is the dialog's cancel once the report has been read: typed as the report appears, or
// held down from before and repeating after, it leaves the report; pressed once the report has
// been on screen a moment, it closes the dialog as Demo does. Return stays with the button the
// user moved to: on the report's text it presses nothing. In each language.
TEST_F(ScanTest, EscapeClosesTheLinkEndReportOnceItHasBeenRead) {
    startEditor();
    const struct {
        const char* language;
        const char* gain; // a change in each
    } cases[] = {{"English", "-6"}, {"ChineseSimplified", "-7"}};
    for (const auto& [language, typed] : cases) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(waitConnectedAndRead());
        ASSERT_TRUE(waitScanSettled(editor()));
        ASSERT_TRUE(waitLinkIdle());
        clickMenuItem(editor(), "LanguageSel", language);
        SimFaults stopped;
        stopped.dropAll = true;
        sim_.setFaults(stopped);
        EditBox* gain = editor().gainEdit(2);
        QTest::mouseClick(gain, Qt::LeftButton);
        gain->clear();
        QTest::keyClicks(gain, typed);
        QTest::keyClick(gain, Qt::Key_Return);

        ASSERT_TRUE(QTest::qWaitFor([] { return fmNetwork->isVisible(); }, 20000));
        sim_.clearLog();
        ASSERT_TRUE(activateScanDialog());
        ASSERT_TRUE(QTest::qWaitFor([] { return !fmNetwork->tmLinkBroken->isActive(); }, 5000));
        const QString report = fmNetwork->lblScan->text();
        ASSERT_TRUE(report.contains('\n')) << "the report names the gain: " << report.toStdString();
        ASSERT_TRUE(fmNetwork->tmReportRead->isActive()) << "the report has just appeared";
        typeKey(Qt::Key_Escape);
        EXPECT_TRUE(fmNetwork->isVisible()) << "Escape typed as the report appeared closed it";

        // Read: an Escape held from before only repeats, and Return on the text presses nothing.
        ASSERT_TRUE(QTest::qWaitFor([] { return !fmNetwork->tmReportRead->isActive(); }, 5000));
        typeKey(Qt::Key_Escape, true);
        EXPECT_TRUE(fmNetwork->isVisible()) << "a held Escape closed the report";
        for (quint64 time : {5000, 5040, 5080})
            repeatUnmarked(Qt::Key_Escape, time);
        EXPECT_TRUE(fmNetwork->isVisible()) << "a held Escape's unmarked repeat closed it";
        typeKey(Qt::Key_Return);
        EXPECT_TRUE(fmNetwork->isVisible()) << "Return on the report's text pressed a button";
        EXPECT_EQ(fmNetwork->lblScan->text(), report);
        EXPECT_EQ(QApplication::focusWidget(), fmNetwork->lblScan);

        typeKey(Qt::Key_Escape);
        EXPECT_FALSE(fmNetwork->isVisible()) << "Escape pressed once the report was read";
        EXPECT_EQ(sim_.requestCount(Mcs::MCS_CONNECT), 0) << "no scan: Demo";
        EXPECT_FALSE(editor().session().HasOpenLink());
        ASSERT_TRUE(editor().button("rzbMenuLink")->isEnabled());

        // Online again for the next language.
        sim_.setFaults({});
        QTest::mouseClick(editor().button("rzbMenuLink"), Qt::LeftButton);
    }
}
