// Unit files and the files the editor writes: refused files, download and upload, folders
// named in any script, and every written file opened again.
#include "tests/integration/FileTransferFixture.h"

#include "device/ChangeNames.h"
#include "platform/LevelProgressBar.h"

#include <QDir>
#include <QFileInfo>

#include <random>
#include <utility>

using namespace transfer;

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
        {"a unit file as a preset file", goodUnit, false,
         "Open File Error !!\nA preset file is 616 bytes; this one is 18395."},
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
    ASSERT_EQ(goodUnit.size(), 18395u);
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
    EXPECT_EQ(pendingOperations()[0].change.name, ChangeNames::presetFile("t.prs"));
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
         "The file will be saved as live.unt.\nlive.unt already exists.\nDo you want to replace "
         "it?"},
        {"English, Yes", "English", true, "Save As",
         "The file will be saved as live.unt.\nlive.unt already exists.\nDo you want to replace "
         "it?"},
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
    // Codes beyond the editor's tables, as a processor can hold them: Q 101 in U03, and bytes of
    // every value in the current image and in U09.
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
