#pragma once
// Runs the real editor (every form, the main window's exchange, a real link processor)
// against the processor simulator over a pty, with timers shortened and modal dialogs
// shown without blocking, so a test drives the whole program from its own event loop.
#include "app/Startup.h"
#include "app/TfmMain.h"
#include "device/LUnitControl.h"
#include "device/McsCodes.h"
#include "device/links/NetDiscovery.h"
#include "dialogs/PresetListDialog.h"
#include "dialogs/TfmInformation.h"
#include "dialogs/TfmNetwork.h"
#include "dialogs/TfmProcess.h"
#include "platform/Environment.h"
#include "session/DeviceSession.h"
#include "tests/RecordingEnvironment.h"
#include "tests/SessionTestAccess.h"
#include "tests/sim/SimHidBackend.h"
#include "tests/sim/SimProcessor.h"
#include "tests/sim/SimPtyServer.h"

#include <QDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

// The recording environment as the whole editor runs on it: inside the tests' private
// network namespace the PC's address is 127.0.0.1, so discovery goes to 127.0.0.255; modal
// dialogs are shown without blocking, so the test's event loop drives them. Long waits
// (watchdogs, transfer time-outs) run ten times faster; nothing shrinks below 1 s or its own
// length, so a reply time-out still holds on a loaded machine under a sanitizer.
inline std::unique_ptr<RecordingEnvironment> editorEnvironment() {
    auto env = std::make_unique<RecordingEnvironment>();
    env->modal = RecordingEnvironment::Modal::Show;
    env->scale = [](int ms) { return std::max(ms / 10, std::min(ms, 1000)); };
    return env;
}

// Waits until the editor is connected and has read the processor's whole state: the read's
// end comes, or, when it came before the wait, a level reply comes (the level poll starts at
// the read's end).
inline bool waitConnectedAndRead(const TfmMain& editor, int ms) {
    const DeviceExchange& x = editor.session().exchange();
    QSignalSpy read(&x, &DeviceExchange::readFinished);
    QSignalSpy levels(&x, &DeviceExchange::levelsReceived);
    return QTest::qWaitFor(
        [&] { return editor.session().IsConnected() && (read.count() > 0 || levels.count() > 0); },
        ms);
}

// The scan's watchdog is armed for every attempt and not stopped when the attempt succeeds;
// once it runs out it moves a scan on from "Link Broken" to its next step. A test that breaks
// the link and then reads the scan dialog waits for it first.
inline bool waitScanWatchdogDone(int ms = 20000) {
    return QTest::qWaitFor([] { return !fmNetwork->tmWatchDog->isActive(); }, ms);
}

// Waits until nothing is left that could step the scan on or end a link: every step of a
// scan (an attempt's start, its watchdog, the judgement after it, the report) and every late
// end of a link runs from one of these timers. What the scan shows then stays.
inline bool waitScanSettled(const TfmMain& editor, int ms = 20000) {
    return QTest::qWaitFor(
        [&] {
            const QTimer* timers[] = {
                fmNetwork->tmRunUsbConnect, fmNetwork->tmRunNetConnect, fmNetwork->tmRunComConnect,
                fmNetwork->tmWatchDog,      fmNetwork->tmConnect,       fmNetwork->tmLinkBroken,
                editor.tmComScan,           editor.tmLinkBroken,        editor.tmDisconnect};
            return std::none_of(std::begin(timers), std::end(timers),
                                [](const QTimer* t) { return t->isActive(); });
        },
        ms);
}

// Waits until the scan has tried every link and found no processor.
inline bool waitScanFoundNothing(int ms = 10000) {
    return QTest::qWaitFor([] { return fmNetwork->lblScan->text() == "No Device found."; }, ms);
}

class EditorFixture : public ::testing::Test {
protected:
    static constexpr const char* UnservedDeviceIp = "127.0.0.9";

    void SetUp() override {
        auto env = editorEnvironment();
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
            main_->session().SetDeviceIp(0);
        main_->show();
    }

    // Waits until the editor is connected and has read the processor's whole state.
    bool waitConnectedAndRead(int ms = 20000) { return ::waitConnectedAndRead(*main_, ms); }

    TfmMain& editor() { return *main_; }

    // Stops the level poll as the exchange does before a reread (its sink's PauseMeters): the
    // meters keep their last reading, and the next chain's end starts the poll again.
    void pauseLevelPoll() { SessionTestAccess::exchangeSink(main_->session()).PauseMeters(); }

    // Stops the meters, lets the link fall idle and empties the simulator's log, so that a chain
    // started next is all the log holds and its end shows as the level poll running again.
    void quiet() { quiet(sim_); }
    void quiet(SimProcessor& sim) {
        pauseLevelPoll();
        ASSERT_TRUE(waitLinkIdle());
        sim.clearLog();
    }

    // A chain started after quiet() has ended: its progress window closed and the level poll
    // it stopped runs again (the simulator got a level request since its log was emptied).
    bool chainEnded() {
        return !fmProcess->isVisible() && sim_.requestCount(Mcs::MCS_GET_LEVELS) > 0;
    }

    // Clicks grid row r (1-based) of a preset list, as a user picks it.
    static void pick(PresetListDialog& list, int r) {
        QTableWidget* grid = list.vledPresetName;
        grid->scrollToItem(grid->item(r - 1, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(r - 1, 1)).center());
    }

    // Waits until the open link holds no frame (none in flight, none waiting), twice in a row
    // with the main thread's events handled in between, so that a reply on its way has been
    // handled too. True at once without an open link; false after ms. Only while replies pair
    // up with their frames: after a duplicate or stray reply the link keeps naming the changes
    // it counted as answered until it has been quiet for a reply time-out.
    bool waitLinkIdle(int ms = 5000) {
        const auto idle = [this] { return main_->session().Unsettled(false).frames.empty(); };
        return QTest::qWaitFor(
            [&] {
                if (!idle()) return false;
                QCoreApplication::processEvents();
                return idle();
            },
            ms);
    }

    // Waits until the simulator has read `polls` more level requests and the editor has handled
    // the reply to the last of them. The link and the simulator keep order, so whatever the
    // simulator wrote before it read those polls (late or duplicate replies, a frame sent by
    // mistake) has been handled by then. Needs the meter poll running.
    bool waitPollRoundTrips(int polls = 2, int ms = 10000) {
        const int target = sim_.requestCount(Mcs::MCS_GET_LEVELS) + polls;
        // One level request is in flight at a time, so a reply handled once the simulator has
        // read the target's request answers that request or a later one.
        bool answered = false;
        const QMetaObject::Connection c =
            QObject::connect(&main_->session().exchange(), &DeviceExchange::levelsReceived,
                             [&] { answered |= sim_.requestCount(Mcs::MCS_GET_LEVELS) >= target; });
        const bool done = QTest::qWaitFor([&] { return answered; }, ms);
        QObject::disconnect(c);
        return done;
    }

    // After a connect's read: once a level poll has gone round, the acknowledgement of the
    // read's closing poll has been handled; no step of an earlier chain may have run on it, so
    // the simulator got nothing after the read's last block but polls and level requests.
    ::testing::AssertionResult nothingFollowsTheRead() {
        if (!waitPollRoundTrips(1)) return ::testing::AssertionFailure() << "no level poll";
        const std::vector<SimLogEntry> log = sim_.log();
        for (auto e = log.rbegin(); e != log.rend(); ++e) {
            if (e->code == Mcs::MCS_GET_LEVELS || e->code == Mcs::MCS_POLL) continue;
            if (e->code == Mcs::MCS_READ_PARAMETERS && !e->payload.empty() && e->payload[0] == 12)
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure()
                   << "request " << int(e->code) << " followed the read";
        }
        return ::testing::AssertionFailure() << "no read";
    }

    SimProcessor sim_;
    SimPtyServer pty_{sim_};
    RecordingEnvironment* env_ = nullptr;
    std::unique_ptr<TfmMain> main_;
};
