// Preset files against the simulator, refused files, and chains that lose a reply half-way.
#include "tests/integration/EditorFixture.h"
#include "tests/integration/TransferSupport.h"

#include "device/ChangeNames.h"
#include "device/LinkGroups.h"
#include "dialogs/TfmProcess.h"
#include "platform/LevelProgressBar.h"
#include "tests/ShownWhole.h"
#include "tests/sim/SimImageEdits.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QScreen>
#include <QTemporaryDir>

#include <functional>
#include <random>
#include <utility>

using namespace transfer;

namespace {

class FileTransferTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        ASSERT_TRUE(dir_.isValid());
    }

    void quiet() {
        pauseLevelPoll();
        ASSERT_TRUE(waitLinkIdle());
        sim_.clearLog();
    }

    // The operations whose later steps still wait in a chain (a store, a unit download or
    // upload, a preset file streamed online).
    std::vector<UnfinishedOperation> pendingOperations() {
        return editor().session().exchange().UnfinishedOperations();
    }

    // No multi-step state is left for the next connection.
    void expectNoPendingChain() {
        EXPECT_FALSE(fmProcess->isVisible());
        EXPECT_TRUE(pendingOperations().empty());
        EXPECT_FALSE(editor().session().commands().IsBulkUpdate());
        EXPECT_FALSE(editor().tmUpload->isActive());
        EXPECT_FALSE(editor().tmProcessShow->isActive());
        EXPECT_TRUE(editor().isEnabled());
    }

    QTemporaryDir dir_;
};

} // namespace

TEST_F(FileTransferTest, SavedPresetFileOpensAgainAndStreamsIn132Frames) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    LUnitControl& m = editor().model();
    m.SetGain(3, 150);
    m.SetPeqBand(5, 4, PeqBandRecord{200, 250, 60, 2}, 1);
    const std::uint8_t vox[] = {'V', 'o', 'x'};
    m.SetChannelName(0, vox);
    m.SetMute(6, 1);
    m.SetCompressor(7, CompressorRecord{4, 6, 10, 300, 150});
    const std::string name = nameBytes("Festival");
    m.SetPresetName(std::span(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
    quiet();
    const PresetImage saved = m.GetImage();

    env_->nextSaveFile = dir_.filePath("live.PRS");
    editor().SaveClick();
    const BSTM file = readFile(dir_.filePath("live.prs"));
    ASSERT_EQ(file, presetFileBytes(saved)) << "616 bytes: tag, image bytes 2..599, CR LF";

    // Other settings, then open the file again.
    m.SetGain(3, 10);
    m.SetPeqBand(5, 4, PeqBandRecord{}, 0);
    m.SetMute(6, 0);
    const std::uint8_t other[] = {'O', 't', 'h', 'e', 'r'};
    m.SetChannelName(0, other);
    quiet();
    env_->nextOpenFile = dir_.filePath("live.prs");
    QSignalSpy progressClosed(&editor().session().exchange(), &DeviceExchange::progressClosed);
    editor().OpenClick();
    EXPECT_FALSE(editor().session().commands().IsBulkUpdate());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return pendingOperations().empty() && sim_.requestCount(Mcs::MCS_SYNC) == 2; },
        15000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim_.requestCount(Mcs::MUTE) == 9; }, 5000))
        << "InA's mute is sent once more after the stream";

    EXPECT_TRUE(sameBytes(m.GetImage(), saved, 2, 600)) << "the model holds the file again";
    EXPECT_TRUE(sameBytes(sim_.currentImage(), saved, 2, 600)) << "and so does the processor";
    std::vector<Request> sent;
    for (const Request& r : requests(sim_))
        if (r.code != Mcs::MCS_SYNC) sent.push_back(target(r));
    ASSERT_GE(sent.size(), 132u);
    sent.resize(132);
    EXPECT_EQ(sent, presetStreamOrder());
    EXPECT_FALSE(fmProcess->isVisible());
    EXPECT_EQ(fmProcess->ProgressBar->maximum(), 190);
    EXPECT_EQ(progressClosed.count(), 1) << "the stream ended once";
}

TEST_F(FileTransferTest, PresetFileOpenedOfflineChangesOnlyTheModel) {
    env_->ports.clear(); // no processor to find
    startEditor();
    ASSERT_TRUE(waitScanFoundNothing());
    ASSERT_EQ(editor().session().IsOnline(), 0);
    const PresetImage img = editedImage(5, "Offline");
    ASSERT_TRUE(writeFile(dir_.filePath("a.prs"), presetFileBytes(img)));
    env_->nextOpenFile = dir_.filePath("a.prs");
    editor().OpenClick();
    EXPECT_TRUE(sameBytes(editor().model().GetImage(), img, 2, 600));
    EXPECT_EQ(editor().label("lbPstName")->text(), "Offline       ");
    EXPECT_FALSE(fmProcess->isVisible());
    EXPECT_EQ(sim_.counters().framesReceived, 0);

    // A preset file that cannot be written is reported, not silently lost.
    env_->messages.clear();
    env_->nextSaveFile = dir_.filePath("no such folder/b.prs");
    editor().SaveClick();
    ASSERT_EQ(env_->messages.size(), 1u);
    EXPECT_EQ(env_->messages.front(), "b.prs was not saved: the folder does not exist.");
}

TEST_F(FileTransferTest, RefusedFilesChangeNothingAndSendNothing) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    quiet();
    const PresetImage before = editor().model().GetImage();

    const BSTM goodPreset = presetFileBytes(editedImage(3, "Good"));
    BSTM longer = goodPreset;
    longer.push_back(0);
    BSTM shorter = goodPreset;
    shorter.pop_back();
    BSTM lowerTag = goodPreset;
    lowerTag[4] = 'x'; // "***Zx417..." differs in case only

    DeviceInfoBlock info{};
    const BSTM goodUnit =
        unitFileBytes({{4, editedImage(4, "Four")}, {30, editedImage(9, "Last")}}, info);
    BSTM unitShort(goodUnit.begin(), goodUnit.begin() + UnitFile::MinSize - 1);
    BSTM unitTag = goodUnit;
    unitTag[15] = '#';

    const struct {
        const char* name;
        BSTM bytes; // empty: no such file
        bool unit;
        const char* message;
    } cases[] = {
        {"preset 617 bytes", longer, false,
         "Open File Error !!\nA preset file is 616 bytes; this one is 617."},
        {"preset 615 bytes", shorter, false,
         "Open File Error !!\nA preset file is 616 bytes; this one is 615."},
        {"preset tag case", lowerTag, false, "Open File Error !!\nIt is not a ZX417 preset file."},
        {"preset missing",
         {},
         false,
         "Open File Error !!\nIt cannot be opened: the file does not exist."},
        {"unit 18334 bytes", unitShort, true,
         "Download File Error !!\nA unit file is 18395 bytes; this one is only 18334."},
        {"unit wrong tag", unitTag, true, "Download File Error !!\nIt is not a ZX417 unit file."},
        {"unit missing",
         {},
         true,
         "Download File Error !!\nIt cannot be opened: the file does not exist."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir_.filePath(c.unit ? "t.unt" : "t.prs");
        QFile::remove(path);
        if (!c.bytes.empty()) {
            ASSERT_TRUE(writeFile(path, c.bytes));
        }
        env_->messages.clear();
        env_->nextOpenFile = path;
        if (c.unit)
            editor().DownloadClick();
        else
            editor().OpenClick();
        ASSERT_EQ(env_->messages.size(), 1u);
        EXPECT_EQ(env_->messages.front(), c.message);
        EXPECT_EQ(editor().model().GetImage(), before);
        expectNoPendingChain();
        pauseLevelPoll();
        ASSERT_TRUE(waitLinkIdle());
        EXPECT_TRUE(requests(sim_).empty()) << "nothing reaches the processor";
        fmInformation->hide();
    }
    // The good files of the table pass the same checks, so the faults above are the reason.
    ASSERT_TRUE(writeFile(dir_.filePath("t.prs"), goodPreset));
    env_->messages.clear();
    env_->nextOpenFile = dir_.filePath("t.prs");
    editor().OpenClick();
    EXPECT_TRUE(env_->messages.empty());
    ASSERT_EQ(pendingOperations().size(), 1u) << "the file streams";
    EXPECT_EQ(pendingOperations()[0].name, ChangeNames::presetFile("t.prs"));
}

TEST_F(FileTransferTest, DownloadNeedsAConnection) {
    env_->ports.clear();
    startEditor();
    ASSERT_TRUE(waitScanFoundNothing());
    ASSERT_TRUE(writeFile(dir_.filePath("u.unt"),
                          unitFileBytes({{1, FactoryPresetBlock()}}, DeviceInfoBlock{})));
    env_->nextOpenFile = dir_.filePath("u.unt");
    env_->messages.clear();
    editor().DownloadClick();
    editor().UploadClick();
    EXPECT_EQ(env_->messages,
              (std::vector<QString>{"You Must Connect First !!", "You Must Connect First !!"}));
    expectNoPendingChain();
}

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

// A hand-made unit file whose only stored record, the seventh, names preset 9: all twelve
// blocks go to preset 9, then the processor is reset and the link closed.
TEST_F(FileTransferTest, DownloadWritesEachRecordWholeIntoItsOwnPreset) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    quiet();
    const PresetImage img = editedImage(6, "Seventh");
    BSTM bytes = unitFileBytes({{7, img}}, DeviceInfoBlock{});
    bytes[UnitFile::RecordsOffset + UnitFile::RecordSize * 6] = 9;
    ASSERT_TRUE(writeFile(dir_.filePath("seven.unt"), bytes));
    env_->nextOpenFile = dir_.filePath("seven.unt");
    editor().DownloadClick();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return sim_.requestCount(Mcs::MCU_RESET) == 1 && !editor().session().HasOpenLink(); },
        15000));
    std::vector<Request> want = {{Mcs::MCS_DOWNLOAD_START, -1, -1}, {Mcs::WRITE_EEPROM, 1, 0}};
    for (int b = 0; b < 12; ++b)
        want.push_back({Mcs::DOWNLOAD, b, 8});
    want.push_back({Mcs::MCU_RESET, -1, -1});
    EXPECT_EQ(requests(sim_), want);
    EXPECT_TRUE(sim_.isPresetUsed(9));
    EXPECT_FALSE(sim_.isPresetUsed(7));
    PresetImage expected = img;
    expected[Preset::MarkerOffset] = UnitFile::StoredMarker;
    EXPECT_TRUE(sameBytes(sim_.presetImage(9), expected, 0, 600));
    EXPECT_EQ(fmProcess->ProgressBar->position(), 1);
    EXPECT_EQ(fmProcess->ProgressBar->maximum(), 1);
    expectNoPendingChain();
}

// Folders named in German or Chinese: the File menu saves and opens preset files there, and
// the upload and download use unit files there, by the path the dialog returns.
TEST_F(FileTransferTest, FilesInNonAsciiFoldersSaveAndOpen) {
    sim_.setPreset(3, editedImage(3, "Three"), true);
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    for (const char* folder : {"Bänder", "预设"}) {
        SCOPED_TRACE(folder);
        const QString dir = dir_.filePath(QString::fromUtf8(folder));
        ASSERT_TRUE(QDir().mkpath(dir));
        quiet();
        env_->messages.clear();
        const PresetImage saved = editor().model().GetImage();
        env_->nextSaveFile = dir + "/saved.prs";
        editor().SaveClick();
        EXPECT_TRUE(env_->messages.empty()) << env_->messages.front().toStdString();
        ASSERT_EQ(readFile(dir + "/saved.prs"), presetFileBytes(saved));

        editor().model().SetGain(2, 7);
        quiet();
        env_->nextOpenFile = dir + "/saved.prs";
        editor().OpenClick();
        EXPECT_TRUE(env_->messages.empty()) << env_->messages.front().toStdString();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return pendingOperations().empty() && !fmProcess->isVisible(); }, 15000));
        EXPECT_TRUE(sameBytes(editor().model().GetImage(), saved, 2, 600));

        quiet();
        env_->nextSaveFile = dir + "/unit.unt";
        editor().UploadClick();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QFileInfo::exists(dir + "/unit.unt") && !editor().tmUpload->isActive(); },
            15000));
        EXPECT_TRUE(env_->messages.empty()) << env_->messages.front().toStdString();
        EXPECT_EQ(readFile(dir + "/unit.unt").size(), std::size_t(UnitFile::Size));
    }
    // The download reads the Chinese folder's unit file and writes U03 back.
    quiet();
    sim_.setPreset(3, FactoryPresetBlock(), false);
    env_->nextOpenFile = dir_.filePath(QString::fromUtf8("预设/unit.unt"));
    editor().DownloadClick();
    EXPECT_TRUE(env_->messages.empty()) << env_->messages.front().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return sim_.requestCount(Mcs::MCU_RESET) == 1 && !editor().session().HasOpenLink(); },
        15000));
    EXPECT_TRUE(sim_.isPresetUsed(3));
    PresetImage expected = editedImage(3, "Three");
    expected[Preset::MarkerOffset] = UnitFile::StoredMarker;
    EXPECT_TRUE(sameBytes(sim_.presetImage(3), expected, 0, 600));
}

// The upload saves a chosen "live.v2.unt" as "live.unt". The file dialog asked only about
// the name chosen, so an existing live.unt is replaced only once the user answers Yes to the
// overwrite question, which says the file is saved under that name; No writes nothing.
TEST_F(FileTransferTest, UploadAsksBeforeReplacingAFileItWasNotGiven) {
    sim_.setPreset(4, editedImage(4, "Four"), true);
    const struct {
        const char* name;
        const char* language; // menu item
        bool yes;
        const char* title;
        const char* question;
    } cases[] = {
        {"English, No", "English", false, "Save As",
         "The file is saved as live.unt.\nlive.unt already exists.\nDo you want to replace it?"},
        {"English, Yes", "English", true, "Save As",
         "The file is saved as live.unt.\nlive.unt already exists.\nDo you want to replace it?"},
        {"Chinese, No", "ChineseSimplified", false, "另存为",
         "文件将保存为 live.unt。\nlive.unt 已存在。\n您想要替换它吗？"},
    };
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    const QString written = dir_.filePath("live.unt");
    const BSTM old(100, 'o');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor().menuItem(c.language)->trigger();
        ASSERT_TRUE(writeFile(written, old));
        quiet();
        env_->messages.clear();
        env_->questions.clear();
        env_->questionTitles.clear();
        env_->answerYes = c.yes;
        env_->nextSaveFile = dir_.filePath("live.v2.unt");
        editor().UploadClick();
        // The chain's end arms tmUpload, whose handler asks for the name and saves.
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor().tmUpload->isActive(); }, 15000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor().tmUpload->isActive(); }, 5000));
        ASSERT_EQ(env_->questions.size(), 1u);
        EXPECT_EQ(env_->questions.front().toStdString(), c.question);
        EXPECT_EQ(env_->questionTitles.front().toStdString(), c.title);
        const BSTM file = readFile(written);
        if (c.yes) {
            EXPECT_EQ(file, editor().model().BuildUnitFile());
        } else {
            EXPECT_EQ(file, old) << "No keeps the old file";
        }
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"live.unt"})
            << "the name chosen is never written";
        EXPECT_TRUE(env_->messages.empty());
    }
}

// Whatever the processor holds, the files the editor writes from it open again: a saved
// preset file opens and streams, an uploaded unit file downloads and restores every preset.
TEST_F(FileTransferTest, EveryFileTheEditorWritesOpensAgain) {
    // Codes beyond the editor's tables, as a processor can hold them: Q 101 in U03 (the
    // field report), and bytes of every value in the current image and in U09.
    PresetImage unusual = editedImage(3, "Q101");
    unusual[Preset::BandOffset(2, 0) + 4] = 101;
    unusual[Preset::BandOffset(4, 3) + 5] = 9;                    // band type
    WriteWord(unusual.data(), Preset::BandOffset(5, 1) + 2, 400); // band frequency
    unusual[Preset::CrossoverOffset(6) + 4] = 30;                 // crossover type
    sim_.setPreset(3, unusual, true);
    std::mt19937 random(417);
    PresetImage noise{};
    for (auto& b : noise)
        b = std::uint8_t(random());
    sim_.setPreset(9, noise, true);
    PresetImage current = unusual;
    for (int i = 2; i < 600; i += 7)
        current[i] = std::uint8_t(random());
    sim_.setCurrentImage(current);

    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    quiet();
    env_->messages.clear();
    const PresetImage saved = editor().model().GetImage();
    env_->nextSaveFile = dir_.filePath("state.prs");
    editor().SaveClick();
    quiet();
    env_->nextSaveFile = dir_.filePath("state.unt");
    editor().UploadClick();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return QFileInfo::exists(dir_.filePath("state.unt")) &&
                   !editor().tmUpload->isActive() && !fmProcess->isVisible();
        },
        15000));
    ASSERT_TRUE(env_->messages.empty()) << env_->messages.front().toStdString();

    quiet();
    env_->nextOpenFile = dir_.filePath("state.prs");
    editor().OpenClick();
    EXPECT_TRUE(env_->messages.empty()) << env_->messages.front().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return pendingOperations().empty() && !fmProcess->isVisible(); }, 15000));
    EXPECT_TRUE(sameBytes(editor().model().GetImage(), saved, 2, 600));
    EXPECT_GE(sim_.requestCount(Mcs::PEQ), 42);

    // Clear the processor's presets, then restore them from the unit file.
    quiet();
    sim_.setPreset(3, FactoryPresetBlock(), false);
    sim_.setPreset(9, FactoryPresetBlock(), false);
    env_->nextOpenFile = dir_.filePath("state.unt");
    editor().DownloadClick();
    EXPECT_TRUE(env_->messages.empty()) << env_->messages.front().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return sim_.requestCount(Mcs::MCU_RESET) == 1 && !editor().session().HasOpenLink(); },
        15000));
    for (const auto& [n, img] : {std::pair{3, unusual}, std::pair{9, noise}}) {
        SCOPED_TRACE(n);
        PresetImage expected = img;
        expected[Preset::MarkerOffset] = UnitFile::StoredMarker;
        EXPECT_TRUE(sim_.isPresetUsed(n));
        EXPECT_TRUE(sameBytes(sim_.presetImage(n), expected, 0, 600)) << "restored as it was";
    }
}

namespace {

// The progress window of a preset file runs modally, as in the program: a loop of its own
// inside the open, which returns when the window closes (the stream's end or the link's).
// Dialogs run from inside it are shown as before.
void progressRunsModally(RecordingEnvironment& env) {
    env.modal = RecordingEnvironment::Modal::Script;
    env.script = [&env](QDialog& dialog) {
        env.modal = RecordingEnvironment::Modal::Show;
        if (&dialog != fmProcess || !dialog.isVisible()) return;
        QEventLoop loop;
        QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
        loop.exec();
    };
}

// The report's lines after "Link Broken".
QString linkBrokenReport() {
    return fmNetwork->lblScan->text().section('\n', 1);
}

} // namespace

// A preset file opened while the processor no longer answers. The level request in flight
// ends the link on its own time-outs; the stream's long time-out (50 s) is for the frames
// written after it. The report names the file once, as the user opened it.
// From a review: the window stayed 199.5 s with an empty bar, and the report then listed
// "preset name, InA name, InA gate and 128 more" as not confirmed, though nothing arrived.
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

// The processor stops part-way through the stream: the frame in flight had the stream's
// time-out to be answered, once; it is not written again, and the link ends. The report names
// the file alone, as the user opened it, as what may have been applied: some of it was
// written. From a review: every give-up also named the frame in flight ("preset file lw.prs,
// Out3 low-pass"), since the give-up had marked itself in the frame's bytes and the file's
// frames were no longer known by them; and no test held a written frame as written when the
// processor closed the line on it.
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

    // Every frame the processor read, in order: the row's frame last, once (the stream's two
    // preset name frames carry the same bytes, so counting bytes cannot tell).
    const std::vector<Request> sent = requests(sim_);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(target(sent.back()), c.frame) << "the processor stopped at the row's frame";
    EXPECT_EQ(int(sent.size()), number) << "the unanswered frame was written once";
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

namespace {

using Masks = std::vector<std::pair<int, int>>; // channel, link mask

const GateRecord GateA{10, 20, 30, 180}, GateB{40, 50, 60, 90};
const CrossoverRecord XoverA{40, 250, 3, 7}, XoverB{80, 200, 5, 2};
const CompressorRecord CompA{15, 12, 998, 2999, 0}, CompB{3, 6, 10, 200, 180};

PresetImage withMasks(PresetImage img, const Masks& masks) {
    for (auto [ch, mask] : masks)
        WriteWord(img.data(), Preset::LinkMaskOffset(ch), std::uint16_t(mask));
    return img;
}

// Settings that tell the channels apart: InA and InB, Out1, Out2 and Out3 each differ from
// the factory and from each other, and a linked group holds its leader's settings, as the
// link selection leaves it (copyChannel).
PresetImage distinctImage(const Masks& masks, const char* name, int seed) {
    PresetImage img = FactoryPresetBlock();
    const std::string n = nameBytes(name);
    std::copy(n.begin(), n.end(), img.begin() + Preset::NameOffset);
    std::uint8_t* p = img.data();
    WriteGate(p + Preset::GateOffset(0), seed ? GateA : GateB);
    WriteGate(p + Preset::GateOffset(1), seed ? GateB : GateA);
    WriteWord(p, Preset::GainOffset(0), std::uint16_t(220 + seed)); // -6 dB
    WriteWord(p, Preset::GainOffset(1), std::uint16_t(250 + seed)); // -3 dB
    for (int ch : {2, 3, 4}) {
        const bool a = (ch + seed) % 2 == 0;
        WriteCrossover(p + Preset::CrossoverOffset(ch), a ? XoverA : XoverB);
        WriteCompressor(p + Preset::CompressorOffset(ch), a ? CompA : CompB);
        WriteWord(p, Preset::GainOffset(ch), std::uint16_t(200 + 10 * ch + seed));
        WriteWord(p, Preset::DelayOffset(ch), std::uint16_t(96 * ch + seed));
    }
    img = withMasks(img, masks);
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch)
        for (int member : LinkGroups::linkedChannels(
                 [&img](int c) { return int(ReadWord(img.data(), Preset::LinkMaskOffset(c))); },
                 ch))
            if (member != ch &&
                ReadWord(p, Preset::LinkMaskOffset(ch)) & (1u << ChannelLayout::sideBit(ch)))
                SimImageEdits::copyChannel(img, ch, member);
    return img;
}

} // namespace

// A preset file opened online over link groups other than the processor's: the processor
// spreads each value over the masks it holds, so the file's masks go first, and every value
// lands where the file puts it. From a session: a file with InA and InB apart (-6 dB and
// -3 dB), opened while InB followed InA, left InB at -6 dB and InB's gate in InA.
TEST_F(FileTransferTest, PresetFileOverOtherLinkGroupsLeavesTheProcessorAsTheFileSays) {
    const Masks inputsLinked = {{0, 0x03}, {1, 0}};
    const Masks inputsApart = {{0, 0x01}, {1, 0x02}};
    const Masks out1LeadsThree = {{2, 0x07}, {3, 0}, {4, 0}};
    const Masks outputsApart = {{2, 0x01}, {3, 0x02}, {4, 0x04}};
    const Masks out2LeadsOut3 = {{2, 0x01}, {3, 0x06}, {4, 0}};
    const struct Case {
        const char* name;
        Masks held; // on the processor
        Masks file;
        std::vector<Request> first; // the mask frames before the stream
    } cases[] = {
        {"inputs linked, file apart",
         inputsLinked,
         inputsApart,
         {{Mcs::MCS_LINK_MASK, 0, 0x01}, {Mcs::MCS_LINK_MASK, 1, 0x02}}},
        {"inputs apart, file linked",
         inputsApart,
         inputsLinked,
         {{Mcs::MCS_LINK_MASK, 0, 0x03}, {Mcs::MCS_LINK_MASK, 1, 0x00}}},
        {"outputs linked, file apart",
         out1LeadsThree,
         outputsApart,
         {{Mcs::MCS_LINK_MASK, 2, 0x01},
          {Mcs::MCS_LINK_MASK, 3, 0x02},
          {Mcs::MCS_LINK_MASK, 4, 0x04}}},
        {"outputs apart, file linked",
         outputsApart,
         out1LeadsThree,
         {{Mcs::MCS_LINK_MASK, 2, 0x07},
          {Mcs::MCS_LINK_MASK, 3, 0x00},
          {Mcs::MCS_LINK_MASK, 4, 0x00}}},
        {"outputs regrouped",
         out1LeadsThree,
         out2LeadsOut3,
         {{Mcs::MCS_LINK_MASK, 2, 0x01}, {Mcs::MCS_LINK_MASK, 3, 0x06}}},
        {"the same groups: the stream as ever", out2LeadsOut3, out2LeadsOut3, {}},
    };
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The processor's state, read into the editor as a re-read does.
        sim_.setCurrentImage(distinctImage(c.held, "Held", 0));
        QSignalSpy reread(&editor().session().exchange(), &DeviceExchange::readFinished);
        editor().ReloadParameters();
        ASSERT_TRUE(QTest::qWaitFor([&] { return reread.count() > 0; }, 20000));
        quiet();

        const PresetImage file = distinctImage(c.file, "File", 1);
        const QString path = dir_.filePath(QString("groups%1.prs").arg(++n));
        ASSERT_TRUE(writeFile(path, presetFileBytes(file)));
        env_->nextOpenFile = path;
        editor().OpenClick();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return pendingOperations().empty() && sim_.requestCount(Mcs::MCS_SYNC) == 2; },
            15000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return sim_.requestCount(Mcs::MUTE) == 9; }, 5000));
        ASSERT_TRUE(waitLinkIdle());

        const PresetImage now = sim_.currentImage();
        EXPECT_TRUE(sameBytes(now, file, 2, 600)) << "the processor holds the file";
        EXPECT_EQ(ReadWord(now.data(), Preset::GainOffset(1)),
                  ReadWord(file.data(), Preset::GainOffset(1)))
            << "InB's gain";
        EXPECT_EQ(ReadGate(now.data() + Preset::GateOffset(0)),
                  ReadGate(file.data() + Preset::GateOffset(0)))
            << "InA's gate";
        EXPECT_EQ(ReadCompressor(now.data() + Preset::CompressorOffset(2)),
                  ReadCompressor(file.data() + Preset::CompressorOffset(2)))
            << "Out1's compressor";
        EXPECT_TRUE(sameBytes(editor().model().GetImage(), file, 2, 600)) << "and the model";

        std::vector<Request> sent;
        for (const Request& r : requests(sim_))
            if (r.code != Mcs::MCS_SYNC) sent.push_back(r);
        ASSERT_GE(sent.size(), c.first.size() + 132);
        EXPECT_EQ(std::vector<Request>(sent.begin(), sent.begin() + c.first.size()), c.first);
        std::vector<Request> stream;
        for (auto r = sent.begin() + c.first.size(); r != sent.begin() + c.first.size() + 132; ++r)
            stream.push_back(target(*r));
        EXPECT_EQ(stream, presetStreamOrder()) << "then the stream in its usual order";
    }
}

// The masks sent ahead of a preset file belong to its stream: when the link gives up on the
// first of them, the report names the file once, not the masks.
TEST_F(FileTransferTest, MasksSentAheadOfAPresetFileAreReportedAsTheFile) {
    sim_.setCurrentImage(distinctImage({{0, 0x03}, {1, 0}}, "Held", 0));
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    ASSERT_TRUE(waitScanWatchdogDone());
    ASSERT_TRUE(writeFile(dir_.filePath("apart.prs"),
                          presetFileBytes(distinctImage({{0, 0x01}, {1, 0x02}}, "File", 1))));
    SimFaults masksUnanswered;
    masksUnanswered.dropRequestCodes = {Mcs::MCS_LINK_MASK};
    sim_.setFaults(masksUnanswered);
    sim_.clearLog();

    progressRunsModally(*env_);
    env_->nextOpenFile = dir_.filePath("apart.prs");
    editor().OpenClick();
    ASSERT_TRUE(
        QTest::qWaitFor([] { return fmNetwork->lblScan->text().startsWith("Link Broken"); }, 5000));
    // The file alone: no mask, no frame of the stream named on its own.
    EXPECT_EQ(linkBrokenReport().toStdString(),
              "Not confirmed (it may have been applied): preset file apart.prs. Check it after "
              "reconnecting.");
    const std::vector<Request> sent = requests(sim_);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), (Request{Mcs::MCS_LINK_MASK, 0, 0x01})) << "the first mask went out";
}
