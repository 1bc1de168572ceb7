// The compressor and gate windows against the simulated processor: a read fills them, and
// their edits reach the processor's parameter image.
#include "tests/integration/EditorFixture.h"

#include "device/McsCodes.h"
#include "device/PresetBlock.h"
#include "editors/dynamics/CompWindow.h"
#include "editors/dynamics/DynamicsEntry.h"
#include "editors/dynamics/GateWindow.h"
#include "editors/dynamics/TfmOutDelay.h"
#include "platform/EditBox.h"
#include "platform/TrackBar.h"
#include "platform/UpDown.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

class DynamicsLiveTest : public EditorFixture {
protected:
    // The processor holding these link masks for Out1, Out2 and Out3 and the editor online on
    // it; then a delay of 6.25 ms typed for Out2 in the output delay window, opened from
    // Out2's DELAY block. The simulator's log is cleared before the window opens.
    void typeOut2DelayWithMasks(int out1, int out2, int out3) {
        {
            PresetImage image = sim_.currentImage();
            WriteWord(image.data(), Preset::LinkMaskOffset(2), std::uint16_t(out1));
            WriteWord(image.data(), Preset::LinkMaskOffset(3), std::uint16_t(out2));
            WriteWord(image.data(), Preset::LinkMaskOffset(4), std::uint16_t(out3));
            sim_.setCurrentImage(image);
        }
        startEditor();
        ASSERT_TRUE(waitConnectedAndRead());
        ASSERT_EQ(editor().model().GetLinkMask(2), out1);
        sim_.clearLog();

        auto* block = editor().findChild<QWidget*>("lbMatrixDelayOut2");
        ASSERT_TRUE(block);
        QTest::mouseClick(block, Qt::LeftButton);
        ASSERT_TRUE(fmOutDelay && fmOutDelay->isVisible()) << "the DELAY block opens the window";
        auto* ms = fmOutDelay->findChild<EditBox*>("edDelayMsOut2");
        ASSERT_TRUE(ms);
        QTest::keyClick(ms, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ms, "6.25"); // 300 steps of 1/48 ms
        QTest::keyClick(ms, Qt::Key_Return);
    }
};

TEST_F(DynamicsLiveTest, DynamicsWindowsFollowAndEditTheProcessor) {
    CompressorRecord comp;
    comp.threshold = 120; // -30 dB
    comp.ratio = 9;
    comp.knee = 12;
    {
        PresetImage image = sim_.currentImage();
        WriteCompressor(image.data() + Preset::CompressorOffset(4), comp);
        sim_.setCurrentImage(image);
    }
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    ASSERT_NE(fmCompOut3, nullptr);
    EXPECT_EQ(fmCompOut3->box(CompEditorWindow::Threshold)->text(), "-30.0dB");
    EXPECT_EQ(fmCompOut3->box(CompEditorWindow::Ratio)->text(), "4.0");
    sim_.clearLog();

    EditBox* knee = fmCompOut3->box(CompEditorWindow::Knee);
    knee->setText("6");
    QTest::keyClick(knee, Qt::Key_Return);
    comp.knee = 6;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return ReadCompressor(sim_.currentImage().data() + Preset::CompressorOffset(4)) == comp;
        },
        5000));

    fmGateInB->spin(GateEditorWindow::Hold)->stepUp();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return ReadGate(sim_.currentImage().data() + Preset::GateOffset(1)).hold == 100; },
        5000));
    EXPECT_EQ(fmGateInB->box(GateEditorWindow::Hold)->text(), "101");
    EXPECT_EQ(sim_.requestCount(Mcs::COMP), 1);
    EXPECT_EQ(sim_.requestCount(Mcs::GATE), 1);
}

// Typed ratios are read as the table's own numbers: "1.7" once read as 1.7000000000000002
// and selected "2.0". In every compressor window, opened from its COMP block, each table
// value typed back in selects itself, and so do the other spellings of one.
TEST_F(DynamicsLiveTest, EveryTableRatioTypedBackSelectsItselfInEveryCompressorWindow) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    struct Typed {
        std::string text;
        int index;
    };
    std::vector<Typed> cases;
    for (int i = 0; i < DynamicsEntry::LimiterIndex; ++i)
        cases.push_back({DynamicsEntry::RatioText[std::size_t(i)], i});
    cases.push_back({"20.1", DynamicsEntry::LimiterIndex}); // the limiter's table value
    cases.push_back({"1.70", 4});
    cases.push_back({"1:1.7", 4}); // last: the processor must end with index 4

    for (int out = 1; out <= 6; ++out) {
        const int channel = out + 1;
        SCOPED_TRACE("Out" + std::to_string(out));
        auto* block = editor().findChild<QWidget*>(QString("lbMatrixCompOut%1").arg(out));
        ASSERT_TRUE(block);
        QTest::mouseClick(block, Qt::LeftButton);
        CompEditorWindow* window = CompWindowFor(channel);
        ASSERT_TRUE(window);
        ASSERT_TRUE(window->isVisible()) << "the COMP block opens the window";
        auto* box = window->findChild<EditBox*>("edCompRatio");
        ASSERT_TRUE(box);
        for (const Typed& c : cases) {
            SCOPED_TRACE(c.text);
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, QString::fromStdString(c.text));
            QTest::keyClick(box, Qt::Key_Return);
            EXPECT_EQ(editor().model().GetCompressor(channel).ratio, c.index);
            EXPECT_EQ(box->text(), QString(DynamicsEntry::RatioText[std::size_t(c.index)]));
        }
        window->hide();
    }
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const PresetImage image = sim_.currentImage();
            for (int channel = 2; channel <= 7; ++channel)
                if (ReadCompressor(image.data() + Preset::CompressorOffset(channel)).ratio != 4)
                    return false;
            return true;
        },
        5000))
        << "the processor holds ratio index 4 (1.7 : 1) on every output";
}

// Link masks that give Out2 no group (Out1 = 0b101, Out2 = 0, Out3 = 0b100): a delay typed
// for Out2 moves Out2 alone and the model changes Out2's delay alone. No mask holds Out2's
// bit, so there is no leader to send to, and Out2's own mask (0) reaches nothing on the
// processor: no output's delay changes there.
TEST_F(DynamicsLiveTest, OutputDelayWithMasksThatGiveNoGroupChangesThatOutputOnly) {
    ASSERT_NO_FATAL_FAILURE(typeOut2DelayWithMasks(0b101, 0, 0b100));

    for (int out = 1; out <= 6; ++out) {
        SCOPED_TRACE("Out" + std::to_string(out));
        const int expected = out == 2 ? 300 : 0;
        auto* bar = fmOutDelay->findChild<TrackBar*>(QString("isDelayOut%1").arg(out));
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->position(), expected);
        EXPECT_EQ(editor().model().GetDelay(out + 1), expected) << "the model";
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return sim_.requestCount(Mcs::DELAY) == 1; }, 5000));
    // Any further delay frame would have been sent at once, before the next level polls.
    ASSERT_TRUE(waitPollRoundTrips());
    EXPECT_EQ(sim_.requestCount(Mcs::DELAY), 1) << "one frame, for Out2";
    for (int ch = 2; ch < 8; ++ch)
        EXPECT_EQ(ReadWord(sim_.currentImage().data(), Preset::DelayOffset(ch)), 0) << ch;
}

// Out1 leads Out2 and Out3 on the processor. A delay typed for the follower Out2 moves the
// group's sliders; each slider moved sends its delay, the leader's among them, whose own
// mask reaches the whole group on the processor.
TEST_F(DynamicsLiveTest, OutputDelayTypedOnAFollowerReachesTheProcessorsGroup) {
    ASSERT_NO_FATAL_FAILURE(typeOut2DelayWithMasks(0b111, 0, 0));

    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            const PresetImage image = sim_.currentImage();
            for (int ch : {2, 3, 4})
                if (ReadWord(image.data(), Preset::DelayOffset(ch)) != 300) return false;
            return true;
        },
        5000))
        << "the processor holds the delay for Out1, Out2 and Out3";
    EXPECT_EQ(ReadWord(sim_.currentImage().data(), Preset::DelayOffset(5)), 0) << "Out4";
    ASSERT_TRUE(waitLinkIdle());
    std::vector<int> channels;
    for (const SimLogEntry& e : sim_.log())
        if (e.code == Mcs::DELAY) channels.push_back(e.payload.at(0));
    EXPECT_EQ(channels, (std::vector<int>{3, 2, 4})) << "the follower, its leader, the rest";
}

// Out2, Out3 and Out4 follow Out1; the processor answers each frame ReplyMs late and the meters
// poll as ever. Out2's slider dragged by a user in 16 steps: each step moves the group's four
// sliders and hands their four delays over as one edit, which the next step's replaces frame
// for frame while it waits, also once its first frames have left. The link carries the newest
// value of each channel instead of every step: what waits at the release is at most one frame
// per channel and a level request, so the processor holds the final delay for the whole group
// within that many replies of the release (from a drag whose 64 frames kept the processor 9 s
// behind, and one whose edits went out whole, 5 s behind at 300 ms).
TEST_F(DynamicsLiveTest, AGroupsDelayDragKeepsUpWithASlowProcessor) {
    const struct {
        int replyMs;
        int boundMs;   // from the release until the processor holds the last value
        int pxPerMove; // up the slider, then back down
    } rows[] = {{150, 3000, -5}, {300, 1500, 4}};
    {
        PresetImage image = sim_.currentImage();
        WriteWord(image.data(), Preset::LinkMaskOffset(2), 0b1111);
        for (int ch : {3, 4, 5})
            WriteWord(image.data(), Preset::LinkMaskOffset(ch), 0);
        sim_.setCurrentImage(image);
    }
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    QTest::mouseClick(editor().findChild<QWidget*>("lbMatrixDelayOut2"), Qt::LeftButton);
    ASSERT_TRUE(fmOutDelay && fmOutDelay->isVisible());
    auto* bar = fmOutDelay->findChild<TrackBar*>("isDelayOut2");
    ASSERT_TRUE(bar);
    const auto onWire = [&] {
        return sim_.requestCount(Mcs::DELAY) + sim_.requestCount(Mcs::MCS_GET_LEVELS);
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.replyMs) + " ms per reply");
        SimFaults slow;
        slow.delayMs = row.replyMs;
        sim_.setFaults(slow);
        sim_.clearLog();
        SessionTestAccess::exchangeSink(editor().session()).StartMeters();

        std::vector<int> dragged; // the positions the user dragged through, in order
        QSignalSpy moves(bar, &TrackBar::changed);
        const QPoint grip = bar->thumbRect().center();
        QTest::mousePress(bar, Qt::LeftButton, {}, grip);
        for (int step = 1; step <= 16; ++step) {
            const int sent = sim_.requestCount(Mcs::DELAY);
            QTest::mouseMove(bar, grip + QPoint(0, row.pxPerMove * step));
            dragged.push_back(bar->position());
            // A reply comes while the drag goes on: the link writes its next frame between
            // moves.
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return sim_.requestCount(Mcs::DELAY) > sent; }, 5000));
        }
        QTest::mouseRelease(bar, Qt::LeftButton, {}, grip + QPoint(0, row.pxPerMove * 16));
        ASSERT_EQ(moves.count(), 16);
        const int atRelease = onWire();
        const int last = bar->position();
        ASSERT_EQ(dragged.back(), last);

        const auto processorHoldsLast = [&] {
            const PresetImage image = sim_.currentImage();
            for (int ch = 2; ch <= 5; ++ch)
                if (ReadWord(image.data(), Preset::DelayOffset(ch)) != last) return false;
            return true;
        };
        ASSERT_TRUE(QTest::qWaitFor(processorHoldsLast, 20000));
        const int afterRelease = onWire() - atRelease;
        // At 300 ms per reply the meters alone keep the link busy.
        pauseLevelPoll();
        ASSERT_TRUE(waitLinkIdle(20000));
        // Each channel hears values the user dragged through, never an older one after a
        // newer one, and the final position last.
        std::map<int, std::vector<int>> heard;
        for (const SimLogEntry& e : sim_.log())
            if (e.code == Mcs::DELAY && e.payload.size() >= 3)
                heard[e.payload[0]].push_back(e.payload[1] | e.payload[2] << 8);
        ASSERT_EQ(heard.size(), 4u) << "the four members' delays";
        for (const auto& [channel, values] : heard) {
            SCOPED_TRACE("channel byte " + std::to_string(channel));
            auto from = dragged.begin();
            for (int v : values) {
                from = std::find(from, dragged.end(), v);
                ASSERT_NE(from, dragged.end()) << v << " out of order or never dragged through";
            }
            EXPECT_EQ(values.back(), last);
        }
        // One frame in flight at a time, each answered replyMs late: what was left at the
        // release took that long per frame to reach the processor.
        EXPECT_LE(afterRelease * row.replyMs, row.boundMs)
            << afterRelease << " frames after the release";
        for (int ch = 2; ch <= 5; ++ch)
            EXPECT_EQ(editor().model().GetDelay(ch), last) << "the model, channel " << ch;
        EXPECT_EQ(ReadWord(sim_.currentImage().data(), Preset::DelayOffset(6)), 0) << "Out5";
    }
}
