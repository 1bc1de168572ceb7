// The multi-step transfers against the simulator: the full read after connecting, store and
// recall through the preset dialogs, and the whole-unit upload to a file and download from
// it into another processor.
#include "tests/integration/EditorFixture.h"
#include "tests/integration/MenuClick.h"
#include "tests/integration/TransferSupport.h"
#include "tests/integration/TypeText.h"

#include "device/McsCommands.h"
#include "dialogs/TfmProcess.h"
#include "dialogs/TfmRecallPreset.h"
#include "dialogs/TfmStoreName.h"
#include "dialogs/TfmStorePreset.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"
#include "platform/LevelProgressBar.h"
#include "platform/TextCodec.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace transfer;

namespace {

// Fixture that adds one helper for seeding the simulator with stored presets before the editor
// starts; every test here builds its editor with startEditor() after that seeding.
class PresetTransferTest : public EditorFixture {
protected:
    // The simulator with two stored presets, U02 and U07, and a current image of its own.
    void storeTwoPresets(SimProcessor& sim) {
        // The simulator numbers presets from one while the model's IsPresetUsed counts from zero,
        // so U02 and U07 later show as indexes 1 and 6.
        sim.setPreset(2, editedImage(2, "Rock"), true);
        sim.setPreset(7, editedImage(7, "\xD6\xD0\xCE\xC4 Hall"), true); // GBK "中文 Hall"
        // The current image carries its own name, so the main window's lbPstName label can be told
        // apart from both stored presets: it reads "Live" padded to 14 characters.
        sim.setCurrentImage(editedImage(11, "Live"));
    }
};

} // namespace

// One full read after connecting must bring over the current image, the used-preset flags and the
// names in both preset lists.
TEST_F(PresetTransferTest, ConnectReadsTheImagePresetFlagsAndNames) {
    storeTwoPresets(sim_);
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    const PresetImage processor = sim_.currentImage();
    const PresetImage& model = editor().model().GetImage();
    // Bytes 0 and 1 are left out of every image comparison here; the rest up to Preset::Size must
    // match.
    EXPECT_TRUE(sameBytes(model, processor, 2, Preset::Size)) << "bytes 2..609";
    // A second, narrower range from Preset::TestMode onward, so a mismatch in that tail is
    // reported on its own.
    EXPECT_TRUE(sameBytes(model, processor, Preset::TestMode, Preset::Size))
        << "test signal and EQ bypass words";
    // Of 30 preset slots only indexes 1 and 6 are used, which are U02 and U07.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(editor().model().IsPresetUsed(i), i == 1 || i == 6) << i;
    // The recall list has a factory row F00 ahead of the user presets, so the same preset sits one
    // row lower there: U02 is store row 1 but recall row 2.
    EXPECT_EQ(fmStorePreset->RowText(1), "     U02=  Rock          ");
    EXPECT_EQ(fmRecallPreset->RowText(2), "     U02=  Rock          ");
    EXPECT_EQ(fmRecallPreset->RowText(7), QString::fromUtf8("     U07=  中文 Hall     "));
    EXPECT_EQ(fmStorePreset->RowText(0), "     U01=  Default Preset");
    EXPECT_EQ(fmRecallPreset->RowText(0), "     F00=  Default Preset");
    EXPECT_EQ(editor().label("lbPstName")->text(), "Live          ");
}

TEST_F(PresetTransferTest, StoreThroughTheDialogsThenRecallRoundTrips) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    LUnitControl& m = editor().model();
    m.SetGain(4, 123);
    m.SetDelay(0, 960);
    quiet(sim_);

    // Store: the Store button opens the list, row 3 the name dialog; "Rock" and Enter.
    editor().rzbStoreClick();
    EXPECT_EQ(env_->modals.back(), "fmStorePreset");
    EXPECT_EQ(fmStorePreset->lPresetSelect->text(), "Store Preset");
    // pick() counts rows one higher than RowText: pick 3 opens U03, which RowText shows at index
    // 2.
    pick(*fmStorePreset, 3);
    ASSERT_TRUE(fmStoreName->isVisible());
    EXPECT_EQ(fmStoreName->lTitle->text(), "U03 : ");
    fmStoreName->edName->selectAll();
    QTest::keyClicks(fmStoreName->edName, "Rock");
    QTest::keyClick(fmStoreName->edName, Qt::Key_Return);
    EXPECT_FALSE(fmStorePreset->isVisible());
    // Waiting for the stored flag alone is not enough; the chain must have ended and a poll must
    // have followed it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return sim_.isPresetUsed(3) && chainEnded() && sim_.requestCount(Mcs::MCS_POLL) > 0;
        },
        10000));

    const std::vector<Request> sent = requests(sim_, true);
    // std::search looks for the three frames as one unbroken run, so the name frame (carrying
    // "Ro", the first two letters) must come directly before the store of U03, and the poll
    // directly after.
    const std::vector<Request> chain = {
        {Mcs::PRESETNAME, 'R', 'o'}, {Mcs::MCS_STORE_PRESET, 3, -1}, {Mcs::MCS_POLL, -1, -1}};
    EXPECT_NE(std::search(sent.begin(), sent.end(), chain.begin(), chain.end()), sent.end())
        << ::testing::PrintToString(sent);
    const PresetImage stored = sim_.presetImage(3);
    EXPECT_TRUE(sameBytes(stored, m.GetImage(), 2, Preset::Size))
        << "the processor stored what the editor shows";
    // Bytes 2 up to 16 of a preset image hold the 14-byte name, padded with spaces.
    EXPECT_EQ(std::string(stored.begin() + 2, stored.begin() + 16), "Rock          ");
    EXPECT_EQ(editor().session().exchange().currentPreset(), 3);
    EXPECT_EQ(editor().label("lbPstNum")->text(), editor().Translate("SID_PRESET") + " U03");
    EXPECT_EQ(fmStorePreset->RowText(2), "     U03=  Rock          ");
    EXPECT_EQ(fmRecallPreset->RowText(3), "     U03=  Rock          ");

    // Something else on the processor, then recall U03 from the recall list.
    m.SetGain(4, 50);
    m.SetDelay(0, 0);
    quiet(sim_);
    // Confirms the processor really holds the other gain before recalling, otherwise reading 123
    // back afterwards would prove nothing.
    ASSERT_EQ(ReadWord(sim_.currentImage().data(), Preset::GainOffset(4)), 50);
    editor().rzbRecallClick();
    EXPECT_EQ(env_->modals.back(), "fmRecallPreset");
    // Row 4 of the recall list is U03 because of the extra F00 row.
    pick(*fmRecallPreset, 4);
    EXPECT_EQ(fmStoreName->lTitle->text(), "U03 : ");
    // On recall the name box is disabled: the name comes from the stored preset, and OK alone
    // starts the recall.
    EXPECT_FALSE(fmStoreName->edName->isEnabled());
    fmStoreName->btnOK->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.GetGain(4) == 123 && chainEnded(); }, 10000));
    EXPECT_EQ(m.GetDelay(0), 960);
    EXPECT_TRUE(sameBytes(m.GetImage(), sim_.currentImage(), 2, Preset::Size));
    EXPECT_EQ(sim_.currentPreset(), 3);
    EXPECT_EQ(sim_.requestCount(Mcs::MCS_READ_PARAMETERS), 13);
    // The progress bar ends at 13, the same count as the parameter reads.
    EXPECT_EQ(fmProcess->ProgressBar->position(), 13);
}

// Offline, Store opened the list and the name dialog and then closed as if it had stored:
// nothing was stored and nothing said. In demo, in each language, Store and Recall say
// "You Must Connect First !!" and open no list, so no name is typed in vain.
TEST_F(PresetTransferTest, StoreAndRecallInDemoSayConnectFirstBeforeAnyList) {
    // With no ports the scan finds nothing and the editor can only go on in demo.
    env_->ports.clear();
    startEditor();
    ASSERT_TRUE(waitScanFoundNothing());
    QTest::mouseClick(fmNetwork->btnExit, Qt::LeftButton); // Demo
    ASSERT_FALSE(editor().session().IsOnline());
    // Kept to show at the end that neither button changed the store list.
    const QString storeRow = fmStorePreset->RowText(0);
    const struct {
        const char* languageItem;
        const char* text;
    } languages[] = {{"English", "You Must Connect First !!"},
                     {"ChineseSimplified", "请先连接机台 !!"}};
    for (const auto& l : languages) {
        clickMenuItem(editor(), "LanguageSel", l.languageItem);
        for (const char* name : {"rzbStore", "rzbRecall"}) {
            SCOPED_TRACE(std::string(l.languageItem) + " " + name);
            env_->messages.clear();
            // Cleared before each click so only the dialogs this click opens are counted: exactly
            // one, the information box.
            env_->modals.clear();
            QTest::mouseClick(editor().button(name), Qt::LeftButton);
            EXPECT_EQ(env_->messages, std::vector<QString>{QString::fromUtf8(l.text)});
            EXPECT_EQ(env_->modals, std::vector<QString>{"fmInformation"}) << "no list opened";
            EXPECT_FALSE(fmStorePreset->isVisible());
            EXPECT_FALSE(fmRecallPreset->isVisible());
            EXPECT_FALSE(fmStoreName->isVisible());
            // The information box is closed before the next button is tried, so each click starts
            // with no dialog open.
            fmInformation->btnOK->click();
        }
    }
    EXPECT_EQ(fmStorePreset->RowText(0), storeRow);
    // The simulator log stays empty: neither button sent a single frame.
    EXPECT_TRUE(sim_.log().empty()) << "nothing reached the processor";
}

// The preset name box took 11 Chinese letters and showed them all; 7 were stored (14 bytes).
// In each language, typed or pasted, the box keeps what fits at a whole character and the
// processor stores the name the box shows.
TEST_F(PresetTransferTest, PresetNameBoxShowsWhatTheProcessorStores) {
    const struct {
        const char* languageItem;
        int row;
        bool paste;
        const char* text;
        const char* shown;
    } cases[] = {
        {"English", 3, false, "一二三四五六七八九十百", "一二三四五六七"},
        {"ChineseSimplified", 5, true, "Rock中文Hall现场演出", "Rock中文Hall现"},
        {"English", 6, true, "Main Hall Left Stack", "Main Hall Left"},
    };
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.languageItem) + " " + c.text);
        clickMenuItem(editor(), "LanguageSel", c.languageItem);
        QTest::mouseClick(editor().button("rzbStore"), Qt::LeftButton);
        ASSERT_TRUE(fmStorePreset->isVisible());
        pick(*fmStorePreset, c.row);
        ASSERT_TRUE(fmStoreName->isVisible());
        fmStoreName->edName->selectAll();
        const QString text = QString::fromUtf8(c.text);
        if (c.paste)
            pasteText(fmStoreName->edName, text);
        else
            typeText(fmStoreName->edName, text);
        const QString shown = fmStoreName->edName->text();
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
        QTest::keyClick(fmStoreName->edName, Qt::Key_Return);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return sim_.isPresetUsed(c.row) && chainEnded(); }, 10000));
        const PresetImage stored = sim_.presetImage(c.row);
        // The raw name field is decoded and trimmed, since stored names are padded with spaces.
        const std::string name(stored.begin() + Preset::NameOffset,
                               stored.begin() + Preset::NameOffset + Preset::NameSize);
        EXPECT_EQ(TextCodec::AnsiToWide(name).trimmed(), shown)
            << "the processor stores what the box showed";
    }
}

TEST_F(PresetTransferTest, UploadToAUnitFileAndDownloadIntoAFreshProcessor) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    storeTwoPresets(sim_);
    const std::uint8_t info[18] = {'S', 'T', 'A', 'G', 'E', ' ', 'L', 'E', 'F',
                                   'T', 10,  0,   0,   7,   1,   2,   3,   4};
    // The 18-byte information block is written straight into the simulator before the editor
    // starts, so the upload has something distinct to read.
    poke(sim_, CM_MCS_WRITE_EEPROM(1, 1, 18, info));
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    quiet(sim_);

    // Upload: the information block, then 12 blocks of U02 and 12 of U07, then the file.
    env_->nextSaveFile = dir.filePath("show.old.unt");
    const QString path = dir.filePath("show.unt");
    QSignalSpy uploadFinished(&editor().session().exchange(), &DeviceExchange::uploadFinished);
    editor().UploadClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(path) && chainEnded(); }, 15000));
    // Worked order: the information block is read once, then only the used presets, each selected
    // and read as 12 blocks: 1 + 2 × (1 + 12) = 27 requests.
    std::vector<Request> want = {{Mcs::READ_EEPROM, 0, 0}, {Mcs::MCS_SELECT_PRESET, 2, -1}};
    for (int b = 0; b < 12; ++b)
        want.push_back({Mcs::MCS_READ_PRESET_BLOCK, b, -1});
    want.push_back({Mcs::MCS_SELECT_PRESET, 7, -1});
    for (int b = 0; b < 12; ++b)
        want.push_back({Mcs::MCS_READ_PRESET_BLOCK, b, -1});
    EXPECT_EQ(requests(sim_), want);
    EXPECT_EQ(uploadFinished.count(), 1) << "every stored preset was read";
    EXPECT_TRUE(editor().session().exchange().UnfinishedOperations().empty());

    const BSTM file = readFile(path);
    // File layout: a 16-byte tag, the device information, then 30 records of RecordSize each;
    // every record ends in CR LF at 610 and 611.
    ASSERT_EQ(file.size(), std::size_t(UnitFile::Size));
    EXPECT_EQ(std::string(file.begin(), file.begin() + 16), PresetFileTag);
    const auto processorInfo = sim_.deviceInfo();
    EXPECT_TRUE(std::equal(processorInfo.begin(), processorInfo.end(), file.begin() + 16));
    for (int n = 1; n <= 30; ++n) {
        SCOPED_TRACE(n);
        const auto rec = file.begin() + UnitFile::RecordsOffset + UnitFile::RecordSize * (n - 1);
        EXPECT_EQ(rec[610], 0x0D);
        EXPECT_EQ(rec[611], 0x0A);
        if (n == 2 || n == 7) {
            const PresetImage stored = sim_.presetImage(n);
            EXPECT_EQ(rec[0], n);
            // A used record starts with its preset number, then the first 600 image bytes; unused
            // records are 610 bytes of 'd'.
            EXPECT_TRUE(std::equal(stored.begin(), stored.begin() + 600, rec + 1))
                << "bytes 0..599 as stored";
        } else {
            EXPECT_TRUE(std::all_of(rec, rec + 610, [](std::uint8_t b) { return b == 'd'; }));
        }
    }

    // Download the file into a processor with factory settings on another port.
    main_.reset();
    SimProcessor fresh;
    SimPtyServer freshPty{fresh};
    ASSERT_TRUE(freshPty.start());
    env_->ports = {{"ttySIM2", QString::fromStdString(freshPty.slavePath())}};
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    quiet(fresh);
    env_->nextOpenFile = path;
    QSignalSpy downloadFinished(&editor().session().exchange(), &DeviceExchange::downloadFinished);
    editor().DownloadClick();
    // While the download runs the main window stays disabled and the progress dialog counts only 2
    // steps.
    EXPECT_FALSE(editor().isEnabled()) << "the main window waits for the download";
    EXPECT_TRUE(fmProcess->isVisible());
    EXPECT_EQ(fmProcess->ProgressBar->maximum(), 2);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The download is over when the processor has been reset once and the link has closed.
            return fresh.requestCount(Mcs::MCU_RESET) == 1 && !editor().session().HasOpenLink();
        },
        15000));

    // The download numbers presets from zero (1 and 6 for U02 and U07), writes the information
    // block first and resets the processor last.
    want = {{Mcs::MCS_DOWNLOAD_START, -1, -1}, {Mcs::WRITE_EEPROM, 1, 0}};
    for (int preset : {1, 6})
        for (int b = 0; b < 12; ++b)
            want.push_back({Mcs::DOWNLOAD, b, preset});
    want.push_back({Mcs::MCU_RESET, -1, -1});
    EXPECT_EQ(requests(fresh), want);
    for (int n = 1; n <= 30; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(fresh.isPresetUsed(n), n == 2 || n == 7);
        if (n == 2 || n == 7) {
            EXPECT_TRUE(sameBytes(fresh.presetImage(n), sim_.presetImage(n), 0, 600))
                << "every stored byte";
        }
    }
    const auto freshInfo = fresh.deviceInfo();
    // Byte 0 of the information block is left out; bytes 1 to 18 must match.
    EXPECT_TRUE(std::equal(freshInfo.begin() + 1, freshInfo.end(), processorInfo.begin() + 1))
        << "bytes 1..18 of the information block";
    EXPECT_TRUE(editor().isEnabled());
    EXPECT_FALSE(fmProcess->isVisible());
    EXPECT_EQ(fmProcess->ProgressBar->position(), 2);
    EXPECT_EQ(fmProcess->StatusBar->text(), "");
    EXPECT_EQ(downloadFinished.count(), 1) << "the download ran to its end once";
    // fresh and freshPty are locals destroyed when the test body ends, before the fixture's
    // members, so the editor using them is closed here first.
    main_.reset();
}
