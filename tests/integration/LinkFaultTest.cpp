#include "tests/integration/EditorFixture.h"

#include "device/McsCodes.h"
#include "dialogs/TfmProcess.h"
#include "dialogs/TfmStoreName.h"
#include "dialogs/TfmStorePreset.h"
#include "editors/dynamics/TfmOutDelay.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"
#include "platform/LevelBar.h"
#include "platform/TrackBar.h"
#include "tests/ShownWhole.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>

#include <set>
#include <utility>
#include <vector>

namespace {
bool factoryImage(const LUnitControl& m) {
    const PresetImage& f = FactoryPresetBlock();
    return std::equal(f.begin() + 2, f.end(), m.GetImage().begin() + 2);
}
} // namespace

class LinkFaultTest : public EditorFixture {
protected:
    // Connected and read, with nothing in flight; then the processor stops answering (its
    // connection stays open), so the first change made next is written and never confirmed.
    // image: what the processor holds; by default the factory's, so that every typed gain is
    // a change.
    void connectThenSilence(const PresetImage& image = FactoryPresetBlock()) {
        sim_.setCurrentImage(image);
        startEditor();
        ASSERT_TRUE(waitConnectedAndRead());
        ASSERT_TRUE(waitScanWatchdogDone());
        ASSERT_TRUE(waitLinkIdle());
        SimFaults faults;
        faults.dropAll = true;
        sim_.setFaults(faults);
        sim_.clearLog();
    }
};

// Noise on the line does not keep the editor from connecting and reading everything.
TEST_F(LinkFaultTest, GarbageBetweenFramesIsSkipped) {
    const struct {
        const char* name;
        BSTM garbage;
    } cases[] = {
        {"junk bytes", {0x55, 0x10, 0x03, 0xFF}},
        {"length byte 0", {0x10, 0x02, 0x00, 0x01, 0x00, 0x01}},
        {"length byte 255", {0x10, 0x02, 0x00, 0x01, 0xFF, 0x01, 0x02}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimFaults faults;
        faults.garbage = c.garbage;
        sim_.setFaults(faults);
        startEditor();
        ASSERT_TRUE(waitConnectedAndRead());
        const PresetImage processor = sim_.currentImage();
        EXPECT_TRUE(std::equal(processor.begin() + 2, processor.end(),
                               editor().model().GetImage().begin() + 2));
        main_.reset();
    }
}

// A processor that never answers ends the scan with "No Device found." and no open link.
TEST_F(LinkFaultTest, SilentProcessorEndsTheScan) {
    SimFaults faults;
    faults.dropAll = true;
    sim_.setFaults(faults);
    startEditor();
    ASSERT_TRUE(waitScanFoundNothing(20000));
    EXPECT_FALSE(editor().session().HasOpenLink());
    EXPECT_EQ(editor().session().IsOnline(), 0);
    EXPECT_TRUE(fmNetwork->btnOK->isEnabled());
    EXPECT_TRUE(factoryImage(editor().model()));
}

// Replies of another unit id are dropped: nothing reaches the model and the attempt ends.
TEST_F(LinkFaultTest, ForeignUnitIdIsIgnored) {
    SimFaults faults;
    faults.replyUnitId = 2;
    sim_.setFaults(faults);
    startEditor();
    ASSERT_TRUE(waitScanFoundNothing(20000));
    EXPECT_FALSE(editor().session().HasOpenLink());
    EXPECT_EQ(editor().session().exchange().connecting(), 0);
    EXPECT_EQ(editor().session().IsOnline(), 0);
    EXPECT_TRUE(factoryImage(editor().model()));
}

// Duplicated replies neither hang nor crash the editor, and its queue stays bounded.
TEST_F(LinkFaultTest, DuplicatedRepliesDoNotHang) {
    SimFaults faults;
    faults.duplicate = true;
    sim_.setFaults(faults);
    startEditor();
    ASSERT_TRUE(QTest::qWaitFor([this] { return editor().session().IsConnected() == 1; }, 20000));
    // The duplicates are absorbed: the link settles with nothing held, stays open and the
    // level poll goes on round.
    ASSERT_TRUE(waitLinkIdle()) << "the link never settled";
    ASSERT_EQ(editor().session().OpenLinkKind(), DeviceSession::LinkKind::Com)
        << "duplicated replies closed the link";
    EXPECT_TRUE(waitPollRoundTrips()) << "the level poll stopped";
    EXPECT_EQ(editor().session().OpenLinkKind(), DeviceSession::LinkKind::Com);
    EXPECT_EQ(editor().session().IsConnected(), 1);
}

// The port vanishing while online closes the link and shows the scan dialog again.
TEST_F(LinkFaultTest, PortDisappearingEndsTheConnection) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    ASSERT_TRUE(waitScanWatchdogDone());
    QSignalSpy metersReset(&editor().session(), &DeviceSession::metersReset);
    pty_.stop();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return !editor().session().HasOpenLink() && editor().session().IsOnline() == 0; },
        20000));
    EXPECT_EQ(editor().session().IsConnected(), 0);
    EXPECT_GE(metersReset.count(), 1) << "the meters stop with the link";
    for (int ch = 0; ch < 8; ++ch)
        EXPECT_EQ(editor().levelBar(ch)->position(), 0) << ch;
    EXPECT_EQ(editor().label("lbLinkPort")->text(), "");
    ASSERT_TRUE(QTest::qWaitFor([] { return fmNetwork->lblScan->text() == "Link Broken"; }, 20000));
    EXPECT_TRUE(fmNetwork->isVisible());
}

// A processor that stops answering (its connection stays open) ends the link by the time-outs.
// The link-broken text names each change the link still held and says only what is known: a
// frame written without its acknowledgement may have been applied (the processor here did
// apply it), a frame never written was not sent. A link that only polled says "Link Broken".
TEST_F(LinkFaultTest, SilentProcessorNamesTheChangesItDidNotConfirm) {
    const struct {
        const char* name;
        std::vector<int> typedGains; // strips whose gain box gets -10, in this order
        bool clickMuteInA;           // then InA's mute
        const char* expected;
    } cases[] = {
        {"polls only", {}, false, "Link Broken"},
        {"a typed gain, written without its acknowledgement",
         {2},
         false,
         "Link Broken\nNot confirmed (it may have been applied): Out1 gain. Check it after "
         "reconnecting."},
        {"changes typed while it waits are never written",
         {2, 3},
         true,
         "Link Broken\nNot confirmed (it may have been applied): Out1 gain. Check it after "
         "reconnecting.\nNot sent: Out2 gain, InA mute. Repeat them after reconnecting."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim_.setFaults({});
        connectThenSilence();
        for (int ch : c.typedGains) {
            EditBox* edit = editor().gainEdit(ch);
            edit->clear();
            QTest::keyClicks(edit, "-10");
            QTest::keyClick(edit, Qt::Key_Return);
            EXPECT_EQ(edit->text(), "-10.0dB") << "the strip shows the typed value";
        }
        if (c.clickMuteInA) QTest::mouseClick(editor().muteButton(0), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return fmNetwork->lblScan->text().startsWith("Link Broken"); }, 20000));
        EXPECT_EQ(fmNetwork->lblScan->text(), c.expected);
        EXPECT_FALSE(editor().session().HasOpenLink());
        QCoreApplication::processEvents(); // the dialog's layout takes the new text
        EXPECT_EQ(notShownWhole(*fmNetwork->lblScan), "") << "the report is cut off";

        // What the text says matches what the processor received.
        std::set<std::pair<int, int>> received; // code, channel
        for (const auto& e : sim_.log())
            if (!e.payload.empty()) received.insert({e.code, e.payload[0]});
        const bool gainOut1 = received.count({Mcs::GAIN, 2}) != 0;
        EXPECT_EQ(gainOut1, !c.typedGains.empty());
        if (gainOut1) {
            EXPECT_EQ(sim_.currentImage()[Preset::GainOffset(2)],
                      editor().model().GetImage()[Preset::GainOffset(2)])
                << "the processor applied the gain it did not confirm";
        }
        EXPECT_EQ(received.count({Mcs::GAIN, 3}), 0u) << "Out2's gain was not sent";
        EXPECT_EQ(received.count({Mcs::MUTE, 0}), 0u) << "InA's mute was not sent";
        main_.reset();
    }
}

// A gain typed again while its first value, written, waits for the reply the processor never
// sends: the newer value never leaves. The report names the gain once, as not sent, since the
// processor holds at best the older value and the user must repeat the change. From a field
// report: a band was named on both lines, "not confirmed" and "not sent".
TEST_F(LinkFaultTest, ASettingChangedAgainBehindItsUnansweredFrameIsNamedOnceAsNotSent) {
    connectThenSilence();
    EditBox* edit = editor().gainEdit(2);
    for (const char* typed : {"-10", "-20"}) {
        edit->clear();
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    EXPECT_EQ(edit->text(), "-20.0dB") << "the strip shows the newer value";
    ASSERT_TRUE(QTest::qWaitFor([] { return fmNetwork->lblScan->text().startsWith("Link Broken"); },
                                20000));
    EXPECT_EQ(fmNetwork->lblScan->text().toStdString(),
              "Link Broken\nNot sent: Out1 gain. Repeat it after reconnecting.");

    // The processor got the first value only.
    std::set<BSTM> gains;
    for (const auto& e : sim_.log())
        if (e.code == Mcs::GAIN) gains.insert(e.payload);
    EXPECT_EQ(gains.size(), 1u) << "one value of the gain reached the processor";
    EXPECT_NE(ReadWord(sim_.currentImage().data(), Preset::GainOffset(2)),
              ReadWord(editor().model().GetImage().data(), Preset::GainOffset(2)))
        << "the processor does not hold the value shown";
}

// A follower's mute goes out as its own frame, which changes nothing on the processor, then its
// leader's, which mutes the group. Lost, it is the one change the user made: named once, as the
// follower's, on the line of the leader's frame; never as Out1's mute, which the user did not
// touch, nor as both ("Not confirmed: Out2 mute ... Not sent: Out1 mute").
TEST_F(LinkFaultTest, AFollowersLostEditIsNamedOnceAsItsOwn) {
    PresetImage linked = FactoryPresetBlock();
    WriteWord(linked.data(), Preset::LinkMaskOffset(2), 0b11); // Out1 leads Out2
    WriteWord(linked.data(), Preset::LinkMaskOffset(3), 0);
    const struct {
        const char* name;
        const char* typedOnOut5First; // a gain written first, so the edit waits whole
        const char* report;
    } cases[] = {
        {"the follower's frame written, the leader's waiting", nullptr,
         "Link Broken\nNot sent: Out2 mute. Repeat it after reconnecting."},
        {"both frames waiting behind a written gain", "-3",
         "Link Broken\nNot confirmed (it may have been applied): Out5 gain. Check it after "
         "reconnecting.\nNot sent: Out2 mute. Repeat it after reconnecting."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        connectThenSilence(linked);
        if (c.typedOnOut5First) {
            EditBox* edit = editor().gainEdit(6);
            edit->clear();
            QTest::keyClicks(edit, c.typedOnOut5First);
            QTest::keyClick(edit, Qt::Key_Return);
        }
        QTest::mouseClick(editor().muteButton(3), Qt::LeftButton);
        ASSERT_TRUE(editor().muteButton(2)->isDown()) << "the group shows muted";
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return fmNetwork->lblScan->text().startsWith("Link Broken"); }, 20000));
        EXPECT_EQ(fmNetwork->lblScan->text().toStdString(), c.report);
        main_.reset();
        sim_.setFaults({});
    }
}

// The delay window hands a linked row's delays over as one edit. Of a two-member group that is
// two frames, as a follower's edit is, but only a follower's own frame changes nothing on the
// processor: a leader's row whose own frame left may have been applied, a follower's whose own
// frame alone left was not sent; each is named once, as the row the user moved.
TEST_F(LinkFaultTest, ALinkedRowsLostDelayIsNamedByWhatItChanged) {
    PresetImage linked = FactoryPresetBlock();
    WriteWord(linked.data(), Preset::LinkMaskOffset(2), 0b11); // Out1 leads Out2
    WriteWord(linked.data(), Preset::LinkMaskOffset(3), 0);
    const struct {
        const char* box; // the row typed into
        const char* report;
    } cases[] = {
        {"edDelayMsOut1",
         "Link Broken\nNot confirmed (it may have been applied): Out1 delay. Check it after "
         "reconnecting."},
        {"edDelayMsOut2", "Link Broken\nNot sent: Out2 delay. Repeat it after reconnecting."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        connectThenSilence(linked);
        QTest::mouseClick(editor().findChild<QWidget*>("lbMatrixDelayOut1"), Qt::LeftButton);
        auto* ms = fmOutDelay->findChild<EditBox*>(c.box);
        ASSERT_TRUE(ms);
        QTest::mouseClick(ms, Qt::LeftButton);
        QTest::keyClick(ms, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ms, "6.25");
        QTest::keyClick(ms, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return fmNetwork->lblScan->text().startsWith("Link Broken"); }, 20000));
        EXPECT_EQ(fmNetwork->lblScan->text().toStdString(), c.report);
        main_.reset();
        sim_.setFaults({});
    }
}

// A follower's fader dragged for hundreds of moves while the processor has stopped answering,
// the level poll running between the moves, so that like moves do not merge: every move is
// Out2's gain, named once: never Out1's gain beside it, which the user did not touch, however
// long the drag goes on.
TEST_F(LinkFaultTest, AFollowersLongDragIsNamedAsItsOwnGainAlone) {
    // The level poll every 10 ms: a poll between every two moves within the link's last seconds.
    env_->scale = [](int ms) { return ms == 300 ? 10 : std::max(ms / 10, std::min(ms, 1000)); };
    PresetImage linked = FactoryPresetBlock();
    WriteWord(linked.data(), Preset::LinkMaskOffset(2), 0b11); // Out1 leads Out2
    WriteWord(linked.data(), Preset::LinkMaskOffset(3), 0);
    sim_.setCurrentImage(linked);
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    ASSERT_TRUE(waitScanWatchdogDone());
    SimFaults silent; // the level poll never lets the link go idle: it stops at any frame
    silent.dropAll = true;
    sim_.setFaults(silent);

    TrackBar* fader = editor().gainFader(3);
    const QPoint grip = fader->thumbRect().center();
    QSignalSpy polls(editor().session().findChild<QTimer*>("tmInLevelDet"), &QTimer::timeout);
    QTest::mousePress(fader, Qt::LeftButton, {}, grip);
    int moves = 0;
    const auto linkBroken = [] { return fmNetwork->lblScan->text().startsWith("Link Broken"); };
    // Up and down the whole fader, one pixel a move: well over a hundred distinct values.
    const int top = 2;
    const int bottom = fader->height() - 3;
    for (int sweep = 0; !linkBroken() && sweep < 20; ++sweep)
        for (int i = 0; i <= bottom - top && !linkBroken(); ++i) {
            const int y = sweep % 2 == 0 ? bottom - i : top + i;
            const int polled = polls.count();
            QTest::mouseMove(fader, QPoint(grip.x(), y));
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return polls.count() > polled || linkBroken(); }, 1000))
                << "the level poll runs between the moves";
            ++moves;
        }
    QTest::mouseRelease(fader, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(linkBroken, 20000));
    EXPECT_GT(moves, 100) << "a drag of hundreds of moves";
    EXPECT_EQ(fmNetwork->lblScan->text().toStdString(),
              "Link Broken\nNot sent: Out2 gain. Repeat it after reconnecting.");
}

// A store asked while the processor no longer answers: its name is written and never
// acknowledged, so the store frame that waits for that acknowledgement never leaves. The
// report names the store once, as the preset the user stored, and the header keeps the preset
// it showed: never "preset name" beside "preset U03 store", never the new slot in the header.
TEST_F(LinkFaultTest, SilentProcessorNamesTheStoreItNeverSentOnce) {
    connectThenSilence();
    const QString shownNumber = editor().label("lbPstNum")->text();
    const QString shownName = editor().label("lbPstName")->text();

    // Store, row U03, the name typed, OK.
    QTest::mouseClick(editor().button("rzbStore"), Qt::LeftButton);
    ASSERT_TRUE(fmStorePreset->isVisible());
    QTableWidget* grid = fmStorePreset->vledPresetName;
    grid->scrollToItem(grid->item(2, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(2, 1)).center());
    ASSERT_TRUE(fmStoreName->isVisible());
    ASSERT_EQ(fmStoreName->lTitle->text(), "U03 : ");
    fmStoreName->edName->clear();
    QTest::keyClicks(fmStoreName->edName, "Late Set");
    QTest::mouseClick(fmStoreName->btnOK, Qt::LeftButton);

    ASSERT_TRUE(QTest::qWaitFor([] { return fmNetwork->lblScan->text().startsWith("Link Broken"); },
                                20000));
    EXPECT_EQ(fmNetwork->lblScan->text(),
              "Link Broken\nNot confirmed (it may have been applied): preset U03 store. Check it "
              "after reconnecting.");
    QCoreApplication::processEvents(); // the dialog's layout takes the new text
    EXPECT_EQ(notShownWhole(*fmNetwork->lblScan), "") << "the report is cut off";
    EXPECT_EQ(editor().label("lbPstNum")->text(), shownNumber) << "U03 was never stored";
    EXPECT_EQ(editor().label("lbPstName")->text(), shownName);
    // What the text says matches what the processor received.
    EXPECT_GT(sim_.requestCount(Mcs::PRESETNAME), 0) << "the name went out";
    EXPECT_EQ(sim_.requestCount(Mcs::MCS_STORE_PRESET), 0) << "the store never left";
    EXPECT_FALSE(sim_.isPresetUsed(3));
}

// Setter frames reach the processor in the order they were made; a waiting frame of the
// same code and channel is replaced, other channels are not.
TEST_F(LinkFaultTest, SetterFramesReachTheProcessorInOrder) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    pauseLevelPoll();
    ASSERT_TRUE(waitLinkIdle());
    sim_.clearLog();
    LUnitControl& m = editor().model();
    m.SetGain(2, 100);
    m.SetGain(3, 110);
    m.SetGain(2, 120); // may replace the waiting gain of channel 2, never that of channel 3
    m.SetMute(4, 1);
    m.SetLinkMask(5, 0x08);
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return sim_.requestCount(Mcs::MCS_LINK_MASK) == 1; }, 5000));
    ASSERT_TRUE(waitLinkIdle());
    std::vector<std::pair<int, int>> seen; // code, channel
    for (const auto& e : sim_.log())
        if (e.code != Mcs::MCS_POLL && !e.payload.empty()) seen.push_back({e.code, e.payload[0]});
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen.front(), std::make_pair(int(Mcs::GAIN), 2));
    EXPECT_EQ(seen.back(), std::make_pair(int(Mcs::MCS_LINK_MASK), 5));
    const PresetImage processor = sim_.currentImage();
    EXPECT_EQ(processor[Preset::GainOffset(2)], 120);
    EXPECT_EQ(processor[Preset::GainOffset(3)], 110);
    EXPECT_EQ(ReadWord(processor.data(), Preset::OutputMuteMask) & 0x04, 0x04);
}

// A link that ends soon after its scan connected leaves the scan dialog on "Link Broken":
// neither the watchdog of the attempt that connected nor its pending connect judgement steps
// the finished scan on to "No Device found.", and the dialog is not run modally a second time
// while it still runs.
struct LinkEndCase {
    const char* name;
    int closeAfterFrames; // the processor closes the line after answering this many frames
    friend void PrintTo(const LinkEndCase& c, std::ostream* os) { *os << c.name; }
};

class LinkEndAfterConnectTest : public EditorFixture,
                                public ::testing::WithParamInterface<LinkEndCase> {};

TEST_P(LinkEndAfterConnectTest, ScanDialogKeepsLinkBroken) {
    SimFaults faults;
    faults.closeAfterFrames = GetParam().closeAfterFrames;
    sim_.setFaults(faults);
    startEditor();
    ASSERT_TRUE(QTest::qWaitFor([] { return fmNetwork->lblScan->text() == "Link Broken"; }, 20000))
        << "shown: " << fmNetwork->lblScan->text().toStdString();
    ASSERT_GE(sim_.requestCount(Mcs::MCS_IDENTIFY), 1) << "the scan had connected";
    EXPECT_FALSE(editor().session().HasOpenLink());
    EXPECT_FALSE(editor().session().IsConnected());

    // Once nothing is left that could step the scan on (the attempt's watchdog, the
    // judgement that follows it), what it shows stays.
    ASSERT_TRUE(waitScanSettled(editor()));
    EXPECT_EQ(fmNetwork->lblScan->text().toStdString(), "Link Broken");
    EXPECT_EQ(fmNetwork->lblDeviceID->text().toStdString(), "");
    EXPECT_TRUE(fmNetwork->isVisible());
    EXPECT_TRUE(fmNetwork->btnOK->isEnabled()) << "the user can scan again";
    EXPECT_EQ(sim_.requestCount(Mcs::MCS_CONNECT), 1) << "no further attempt was made";
    EXPECT_TRUE(env_->modalsWhileShown.empty())
        << "run modally while shown: " << env_->modalsWhileShown.front().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    LinkFaultTest, LinkEndAfterConnectTest,
    ::testing::Values(
        // The lock-status request right after the identity reply: the scan dialog's judgement
        // of the success is still pending and the dialog still runs.
        LinkEndCase{"BeforeTheScanDialogCloses", 3},
        // Well into the parameter read: the dialog has closed, the watchdog still runs.
        LinkEndCase{"DuringTheFullRead", 25}),
    [](const auto& info) { return std::string(info.param.name); });

// Replies that no longer paired up with their frames (every gain answered twice) pair again
// at the next level reply, which names its request: the gains before it are as certain as the
// link can make them, and a processor that stops later leaves them unnamed. A duplicated reply
// does not keep every later change "not confirmed" for as long as the meters run.
TEST_F(LinkFaultTest, ALevelReplyAfterDuplicatedAcknowledgementsSettlesTheChangesBeforeIt) {
    sim_.setCurrentImage(FactoryPresetBlock());
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    ASSERT_TRUE(waitScanWatchdogDone());
    ASSERT_TRUE(waitLinkIdle());
    SimFaults twice;
    twice.duplicateRequestCodes = {Mcs::GAIN};
    sim_.setFaults(twice);
    for (int ch : {2, 3, 4}) {
        EditBox* edit = editor().gainEdit(ch);
        edit->clear();
        QTest::keyClicks(edit, "-10");
        QTest::keyClick(edit, Qt::Key_Return);
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return sim_.requestCount(Mcs::GAIN) == 3; }, 5000));
    ASSERT_TRUE(waitPollRoundTrips(2)) << "the meters' level replies come in order";
    SimFaults stopped;
    stopped.dropAll = true;
    sim_.setFaults(stopped);
    ASSERT_TRUE(QTest::qWaitFor([] { return fmNetwork->lblScan->text().startsWith("Link Broken"); },
                                20000));
    EXPECT_EQ(fmNetwork->lblScan->text(), "Link Broken") << "no gain is named";
}
