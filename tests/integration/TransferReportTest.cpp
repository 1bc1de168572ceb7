// Chains that lose the link part-way, and what the report then names.
#include "tests/integration/FileTransferFixture.h"

#include "tests/ShownWhole.h"

#include <QDir>
#include <QScreen>

#include <functional>

using namespace transfer;

// Each chain loses its replies half-way, so the link gives up: the chain ends cleanly and the
// next connection reads as usual.
TEST_F(FileTransferTest, ChainsThatLoseTheLinkHalfWayEndCleanly) {
    sim_.setPreset(2, editedImage(2, "Two"), true);
    sim_.setPreset(5, editedImage(5, "Five"), true);
    ASSERT_TRUE(writeFile(dir_.filePath("u.unt"),
                          unitFileBytes({{1, editedImage(1, "One")}, {9, editedImage(9, "Nine")}},
                                        DeviceInfoBlock{})));
    const PresetImage filePreset = editedImage(8, "From file");
    ASSERT_TRUE(writeFile(dir_.filePath("p.prs"), presetFileBytes(filePreset)));
    const std::string name = nameBytes("Half");
    const auto* name14 = reinterpret_cast<const std::uint8_t*>(name.data());

    auto dropping = [](std::initializer_list<std::uint8_t> codes) {
        SimFaults f;
        f.dropRequestCodes = codes;
        return f;
    };
    auto droppingFrom = [](int n) {
        SimFaults f;
        f.dropFrom = n;
        return f;
    };
    // What the model must hold afterwards, given what it held before.
    auto unchanged = [](const PresetImage& before) { return before; };
    auto fromFile = [&](const PresetImage& before) {
        PresetImage p = before;
        std::copy(filePreset.begin() + 2, filePreset.begin() + 600, p.begin() + 2);
        return p;
    };
    const struct {
        const char* name;
        SimFaults faults;
        std::function<void()> start;
        std::function<PresetImage(const PresetImage&)> model;
    } cases[] = {
        // The store never confirmed: the preset shown keeps its name.
        {"store", dropping({Mcs::MCS_STORE_PRESET}), [&] { editor().StorePreset(3, name14); },
         unchanged},
        {"recall", droppingFrom(5), [&] { editor().RecallPreset(2); }, unchanged},
        {"upload", droppingFrom(20), [&] { editor().UploadClick(); }, unchanged},
        {"download", droppingFrom(9),
         [&] {
             env_->nextOpenFile = dir_.filePath("u.unt");
             editor().DownloadClick();
         },
         unchanged},
        {"preset file", droppingFrom(60),
         [&] {
             env_->nextOpenFile = dir_.filePath("p.prs");
             editor().OpenClick();
         },
         fromFile},
    };
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        quiet();
        const PresetImage before = editor().model().GetImage();
        sim_.setFaults(c.faults);
        c.start();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !editor().session().HasOpenLink() && editor().session().IsOnline() == 0; },
            30000));
        EXPECT_GT(sim_.counters().repliesDropped, 0);
        expectNoPendingChain();
        EXPECT_EQ(editor().model().GetImage(), c.model(before)) << "the model is intact";
        ASSERT_TRUE(QTest::qWaitFor([] { return fmNetwork->isVisible(); }, 5000))
            << "the scan dialog offers a new scan";

        // Reconnect: a plain full read, nothing left over from the broken chain.
        sim_.setFaults(SimFaults{});
        sim_.clearLog();
        QSignalSpy progressClosed(&editor().session().exchange(), &DeviceExchange::progressClosed);
        editor().rzbMenuLinkClick();
        ASSERT_TRUE(waitConnectedAndRead());
        EXPECT_TRUE(sameBytes(editor().model().GetImage(), sim_.currentImage(), 2, Preset::Size));
        expectNoPendingChain();
        // The read's acknowledgements start no step of the broken chain.
        EXPECT_TRUE(nothingFollowsTheRead());
        EXPECT_EQ(progressClosed.count(), 1) << "only the read's progress window closed";
        EXPECT_EQ(sim_.requestCount(Mcs::MCS_READ_PARAMETERS), 13);
        EXPECT_EQ(sim_.requestCount(Mcs::MCS_SYNC), 0);
        EXPECT_EQ(sim_.requestCount(Mcs::DOWNLOAD), 0);
        EXPECT_EQ(sim_.requestCount(Mcs::MCS_STORE_PRESET), 0);
        EXPECT_EQ(sim_.requestCount(Mcs::MCS_READ_PRESET_BLOCK), 0);
    }
}

// A preset file opened while the processor no longer answers. The level request in flight
// ends the link on its own time-outs; the stream's long time-out (50 s) is for the frames
// written after it, so the progress window closes with the link, not minutes later with an
// empty bar. The report names the file once, as the user opened it, as not sent: nothing of
// it arrived, so none of its frames is named ("preset name, InA name, InA gate and 128 more").
TEST_F(FileTransferTest, PresetFileOpenedWhileTheProcessorIsSilentIsReportedNotSent) {
    // The stream's time-out as long as in the program, anything else as for every test:
    // waiting it out would outlast the test.
    env_->scale = [](int ms) { return ms == 50000 ? ms : std::max(ms / 10, std::min(ms, 1000)); };
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    ASSERT_TRUE(waitScanWatchdogDone());
    ASSERT_TRUE(writeFile(dir_.filePath("p1.prs"), presetFileBytes(editedImage(3, "Silent"))));
    SimFaults silent;
    silent.dropAll = true;
    sim_.setFaults(silent);
    sim_.clearLog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim_.requestCount(Mcs::MCS_GET_LEVELS) > 0; }, 5000))
        << "a level request goes unanswered";

    progressRunsModally(*env_);
    env_->nextOpenFile = dir_.filePath("p1.prs");
    bool cutShort = false;
    QTimer::singleShot(30000, [&] { // the test's own bound on the window's run
        if (!fmProcess->isVisible()) return;
        cutShort = true;
        fmProcess->done(0);
    });
    editor().OpenClick();
    ASSERT_FALSE(cutShort) << "the progress window outlasted the link";
    ASSERT_TRUE(
        QTest::qWaitFor([] { return fmNetwork->lblScan->text().startsWith("Link Broken"); }, 5000));
    EXPECT_FALSE(fmProcess->isVisible());
    EXPECT_EQ(linkBrokenReport(), "Not sent: preset file p1.prs. Repeat it after reconnecting.");
    EXPECT_EQ(sim_.requestCount(Mcs::PRESETNAME), 0) << "nothing of the file left the editor";
}

// A preset file named with 255 bytes, in Chinese or without a space, opened while the processor
// no longer answers: the scan dialog's report names it whole, inside the dialog. The dialog's
// label broke no word, so the name ran past its right edge and the rest could not be seen.
TEST_F(FileTransferTest, PresetFileWithALongNameIsNamedWholeInTheReport) {
    // The stream's time-out as long as in the program, as in the test above.
    env_->scale = [](int ms) { return ms == 50000 ? ms : std::max(ms / 10, std::min(ms, 1000)); };
    const struct {
        const LongFileName& file;
        const char* language; // menu item
        const char* notSent;  // the report's line
    } cases[] = {
        {LongFileNames[0], "ChineseSimplified", "未发送：预设文件 %1。重新连接后请重新操作此项。"},
        {LongFileNames[1], "English", "Not sent: preset file %1. Repeat it after reconnecting."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.name);
        startEditor();
        editor().menuItem(c.language)->trigger();
        ASSERT_TRUE(waitConnectedAndRead());
        ASSERT_TRUE(waitScanWatchdogDone());
        const QString path = dir_.filePath(c.file.fileName);
        ASSERT_TRUE(writeFile(path, presetFileBytes(editedImage(3, "Long"))));
        SimFaults silent;
        silent.dropAll = true;
        sim_.setFaults(silent);
        sim_.clearLog();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return sim_.requestCount(Mcs::MCS_GET_LEVELS) > 0; }, 5000));

        progressRunsModally(*env_);
        env_->nextOpenFile = path;
        editor().OpenClick();
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                return !fmNetwork->tmLinkBroken->isActive() &&
                       fmNetwork->lblScan->text().contains('\n');
            },
            30000));
        QCoreApplication::processEvents(); // the dialog's layout takes the new text
        EXPECT_EQ(linkBrokenReport(), QString::fromUtf8(c.notSent).arg(c.file.fileName));
        EXPECT_EQ(notShownWhole(*fmNetwork->lblScan), "");
        EXPECT_LE(fmNetwork->frameGeometry().width(),
                  fmNetwork->screen()->availableGeometry().width());
        const QString screens = QCoreApplication::applicationDirPath() + "/screens";
        QDir().mkpath(screens);
        fmNetwork->grab().save(
            QString("%1/report-long-name-%2-%3.png").arg(screens, c.language, c.file.name));
        main_.reset();
        sim_.setFaults({});
        env_->modal = RecordingEnvironment::Modal::Show;
    }
}

namespace {

// How the processor stops part-way through a preset file streamed online.
enum class Stop {
    Silent, // it answers nothing more, its line stays open: the link gives the frame up
    Closes, // it takes the frame, answers nothing and closes the line
};

struct StopCase {
    const char* name;
    Stop stop;
    transfer::Request frame; // the stream's frame in flight when it stops
    int occurrence;          // which of the stream's frames with that target, from 1
    friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
};

class PresetFileStopTest : public FileTransferTest,
                           public ::testing::WithParamInterface<StopCase> {};

// The number of the stream's frame with this target, from 1.
int streamFrameNumber(const Request& frame, int occurrence) {
    const std::vector<Request> order = presetStreamOrder();
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i] == frame && --occurrence == 0) return int(i) + 1;
    return 0;
}

} // namespace

// The processor stops part-way through the stream: the frame in flight is written again after
// the online time-out, within the re-send limit, and given up once the stream's time-out has run
// out since its first write; the link ends. The report names
// the file alone, as the user opened it, as what may have been applied: some of it was
// written. The frame given up is not named beside it ("preset file lw.prs, Out3 low-pass"),
// and a frame the processor closed the line on counts as written.
TEST_P(PresetFileStopTest, ProcessorStoppingPartWayThroughAPresetFileEndsWithinOneStreamTimeOut) {
    const StopCase& c = GetParam();
    const int number = streamFrameNumber(c.frame, c.occurrence);
    ASSERT_GT(number, 0) << "the stream has no such frame";
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    ASSERT_TRUE(waitScanWatchdogDone());
    ASSERT_TRUE(writeFile(dir_.filePath("p2.prs"), presetFileBytes(editedImage(4, "Halfway"))));
    quiet(); // nothing in flight: the stream's frames are the first the faults count
    SimFaults stops;
    if (c.stop == Stop::Silent) {
        stops.dropFrom = number; // answers the frames before it, then nothing
    } else {
        stops.closeAfterFrames = number;
        stops.closeUnanswered = true;
    }
    sim_.setFaults(stops);

    progressRunsModally(*env_);
    env_->nextOpenFile = dir_.filePath("p2.prs");
    editor().OpenClick();
    ASSERT_TRUE(
        QTest::qWaitFor([] { return fmNetwork->lblScan->text().startsWith("Link Broken"); }, 5000));
    EXPECT_EQ(linkBrokenReport().toStdString(),
              "Not confirmed (it may have been applied): preset file p2.prs. Check it after "
              "reconnecting.");

    // Every frame the processor read, in order: the row's frame last, written once and then
    // as often as the link re-sends while the line stays open (the stream's two preset name
    // frames carry the same bytes, so counting bytes cannot tell).
    const std::vector<Request> sent = requests(sim_);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(target(sent.back()), c.frame) << "the processor stopped at the row's frame";
    const int resends = c.stop == Stop::Silent ? 2 : 0; // the re-send limit the connect sets
    EXPECT_EQ(int(sent.size()), number + resends)
        << "the unanswered frame was written once, then re-sent within the limit";
}

INSTANTIATE_TEST_SUITE_P(
    FileTransferTest, PresetFileStopTest,
    ::testing::Values(StopCase{"SilentAtAMatrix", Stop::Silent, {Mcs::MATRIX, 2, -1}, 1},
                      StopCase{"SilentAtOut3LowPass", Stop::Silent, {Mcs::LOW_PASS, 4, -1}, 1},
                      StopCase{"SilentAtInBEqBand5", Stop::Silent, {Mcs::PEQ, 1, 4}, 1},
                      StopCase{"SilentAtThePresetName", Stop::Silent, {Mcs::PRESETNAME, -1, -1}, 2},
                      // Nothing of the file was answered: only the written frame tells that
                      // the processor may hold some of it.
                      StopCase{"ClosesAtTheFirstFrame", Stop::Closes, {Mcs::PRESETNAME, -1, -1}, 1},
                      StopCase{"ClosesAtOut3EqBand4", Stop::Closes, {Mcs::PEQ, 4, 3}, 1}),
    [](const auto& info) { return std::string(info.param.name); });
