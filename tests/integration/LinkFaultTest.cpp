#include "tests/SessionTestAccess.h"
#include "tests/integration/EditorFixture.h"

#include "device/McsCodes.h"
#include "dialogs/TfmProcess.h"
#include "platform/EditBox.h"

#include <QLabel>
#include <QPushButton>

namespace {
bool factoryImage(const LUnitControl& m) {
    const PresetImage& f = FactoryPresetBlock();
    return std::equal(f.begin() + 2, f.end(), m.GetImage().begin() + 2);
}
} // namespace

using LinkFaultTest = EditorFixture;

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
    EXPECT_FALSE(SessionTestAccess::ComLink(editor().session()));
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
    EXPECT_FALSE(SessionTestAccess::ComLink(editor().session()));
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
    // The duplicates are absorbed: the link settles with an empty queue and stays open.
    ASSERT_TRUE(waitLinkIdle()) << "the link never settled";
    ASSERT_TRUE(SessionTestAccess::ComLink(editor().session()))
        << "duplicated replies closed the link";
    EXPECT_EQ(SessionTestAccess::ComLink(editor().session())->QueuedFrames(), 0u);
    EXPECT_EQ(editor().session().IsConnected(), 1);
}

// The port vanishing while online closes the link and shows the scan dialog again.
TEST_F(LinkFaultTest, PortDisappearingEndsTheConnection) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    ASSERT_TRUE(waitScanWatchdogDone());
    pty_.stop();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return !SessionTestAccess::ComLink(editor().session()) &&
                   editor().session().IsOnline() == 0;
        },
        20000));
    EXPECT_EQ(editor().session().IsConnected(), 0);
    EXPECT_FALSE(editor().session().MetersRunning());
    EXPECT_EQ(editor().label("lbLinkPort")->text(), "");
    ASSERT_TRUE(QTest::qWaitFor([] { return fmNetwork->lblScan->text() == "Link Broken"; }, 20000));
    EXPECT_TRUE(fmNetwork->isVisible());
}

// A processor that goes silent ends the link by its time-outs; when the link still held a change
// (queued, or written without its acknowledgement), the link-broken text says that the last
// changes did not reach the processor. A link that only polled says "Link Broken" alone.
TEST_F(LinkFaultTest, SilentProcessorTellsWhetherChangesWereLost) {
    const struct {
        const char* name;
        bool typeGain;
        const char* expected;
    } cases[] = {
        {"a typed gain", true, "Link Broken\nThe last changes did not reach the processor."},
        {"polls only", false, "Link Broken"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim_.setFaults({});
        startEditor();
        ASSERT_TRUE(waitConnectedAndRead());
        ASSERT_TRUE(waitScanWatchdogDone());
        SimFaults faults;
        faults.dropAll = true;
        sim_.setFaults(faults);
        if (c.typeGain) {
            EditBox* edit = editor().gainEdit(2); // Out1
            edit->clear();
            QTest::keyClicks(edit, "-10");
            QTest::keyClick(edit, Qt::Key_Return);
            EXPECT_EQ(edit->text(), "-10.0dB") << "the strip shows the typed value";
        }
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return fmNetwork->lblScan->text().startsWith("Link Broken"); }, 20000));
        EXPECT_EQ(fmNetwork->lblScan->text(), c.expected);
        EXPECT_FALSE(SessionTestAccess::ComLink(editor().session()));
        main_.reset();
    }
}

// Setter frames reach the processor in the order they were made; a waiting frame of the
// same code and channel is replaced, other channels are not.
TEST_F(LinkFaultTest, SetterFramesReachTheProcessorInOrder) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    editor().session().PauseMeters();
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
