// Chains the processor stops answering part-way, started by clicks as the user starts them:
// what the link-end report then says in each language, and what the header shows once the
// editor has connected again.
#include "tests/integration/FileTransferFixture.h"
#include "tests/integration/MenuClick.h"

#include "dialogs/TfmCopy.h"
#include "dialogs/TfmRecallPreset.h"
#include "dialogs/TfmStoreName.h"
#include "dialogs/TfmStorePreset.h"
#include "editors/dynamics/TfmLinkSel.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"
#include "tests/ShownWhole.h"

#include <QComboBox>
#include <QDir>
#include <QFile>

#include <ostream>

using namespace transfer;

namespace {

enum class Chain { Recall, Copy, LinkSet, DownloadStart, DownloadRecords, Upload };

struct Language {
    const char* item; // its menu item
    const char* name;
};
constexpr Language English{"English", "English"};
constexpr Language Chinese{"ChineseSimplified", "Chinese"};

struct CutCase {
    const char* name;
    Chain chain;
    Language language;
    int dropFrom; // the processor answers the chain's first dropFrom - 1 frames, then nothing
    const char* report;
    friend void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }
};

class CutChainTest : public FileTransferTest, public ::testing::WithParamInterface<CutCase> {
protected:
    // U02 and U05 stored; connected, read, the scan settled and the level poll paused, the
    // language chosen.
    void connectQuiet(const Language& language) {
        sim_.setPreset(2, editedImage(2, "Show A"), true);
        sim_.setPreset(5, editedImage(5, "Five"), true);
        startEditor();
        ASSERT_TRUE(waitConnectedAndRead());
        ASSERT_TRUE(waitScanWatchdogDone());
        editor().menuItem(language.item)->trigger();
        quiet();
    }

    // Starts the chain as the user does.
    void start(Chain chain) {
        switch (chain) {
        case Chain::Recall: // U05 from the recall window
            QTest::mouseClick(editor().button("rzbRecall"), Qt::LeftButton);
            ASSERT_TRUE(fmRecallPreset->isVisible());
            pick(*fmRecallPreset, 6);
            ASSERT_TRUE(fmStoreName->isVisible());
            QTest::mouseClick(fmStoreName->btnOK, Qt::LeftButton);
            return;
        case Chain::Copy: // Out2 into Out5, which the processor reads back after it
            QTest::mouseClick(editor().button("rzbCopy"), Qt::LeftButton);
            ASSERT_TRUE(fmCopy->isVisible());
            fmCopy->cbOutSource->setCurrentIndex(1);
            fmCopy->cbOutDestination->setCurrentIndex(4);
            QTest::mouseClick(fmCopy->bnOutChCopy, Qt::LeftButton);
            return;
        case Chain::LinkSet: // Out2 follows Out1: the masks, a copy, then the re-read
            QTest::mouseClick(editor().button("rzbLink"), Qt::LeftButton);
            ASSERT_TRUE(fmLinkSel->isVisible());
            QTest::mouseClick(fmLinkSel->linkButton(3, 2), Qt::LeftButton);
            QTest::mouseClick(fmLinkSel->bnSet, Qt::LeftButton);
            return;
        case Chain::DownloadStart:
        case Chain::DownloadRecords:
            ASSERT_TRUE(writeFile(
                dir_.filePath("show.unt"),
                unitFileBytes({{3, editedImage(3, "Three")}, {7, editedImage(7, "Seven")}},
                              DeviceInfoBlock{})));
            env_->nextOpenFile = dir_.filePath("show.unt");
            clickMenuItem(editor(), "File", "Download");
            return;
        case Chain::Upload:
            env_->nextSaveFile = dir_.filePath("unit.unt");
            clickMenuItem(editor(), "File", "Upload");
            return;
        }
    }
};

} // namespace

// The processor stops answering part-way through a chain. The report says what is known of
// it: a recall, a copy or Link -> Set the processor acknowledged while the read that shows it
// was cut is what the processor has and the screen may not show yet (before, the report said
// nothing beyond "Link Broken" and the screen kept the settings from before); a unit download
// is named with its file, and once its start was answered says that the stored presets were
// emptied (before: "unit download", "may have been applied"); an upload cut part-way wrote no
// file (before: "not sent", though its reads went out).
TEST_P(CutChainTest, ReportSaysWhatTheProcessorHasOfTheCutChain) {
    const CutCase& c = GetParam();
    connectQuiet(c.language);
    if (HasFatalFailure()) return;
    SimFaults stops;
    stops.dropFrom = c.dropFrom;
    sim_.setFaults(stops);
    start(c.chain);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            return !fmNetwork->tmLinkBroken->isActive() &&
                   fmNetwork->lblScan->text().contains('\n');
        },
        30000))
        << fmNetwork->lblScan->text().toStdString();
    EXPECT_FALSE(editor().session().HasOpenLink());
    EXPECT_GT(sim_.counters().repliesDropped, 0);
    EXPECT_EQ(linkBrokenReport().toStdString(), std::string(c.report));
    QCoreApplication::processEvents(); // the dialog's layout takes the new text
    EXPECT_EQ(notShownWhole(*fmNetwork->lblScan), "");
    const QString screens = QCoreApplication::applicationDirPath() + "/screens";
    QDir().mkpath(screens);
    fmNetwork->grab().save(QString("%1/report-cut-%2.png").arg(screens, c.name));
    if (c.chain == Chain::Upload) {
        EXPECT_FALSE(QFile::exists(dir_.filePath("unit.unt"))) << "no file was written";
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryCut, CutChainTest,
    ::testing::Values(
        // Replies: the recall's acknowledgement, then blocks 0 to 3 of its read.
        CutCase{"RecallReadEnglish", Chain::Recall, English, 6,
                "The processor has it: preset U05 recall. The screen may still show the settings "
                "from before it until the next connect reads them."},
        CutCase{"RecallReadChinese", Chain::Recall, Chinese, 6,
                "处理器已执行：预设 U05 调用。下次连接读取之前，画面可能仍显示此前的设置。"},
        // Replies: the copy's acknowledgement, the flags, the number and the first names.
        CutCase{"CopyReadEnglish", Chain::Copy, English, 10,
                "The processor has it: Out5 copied from Out2. The screen may still show the "
                "settings from before it until the next connect reads them."},
        CutCase{"CopyReadChinese", Chain::Copy, Chinese, 10,
                "处理器已执行：Out5 复制自 Out2。下次连接读取之前，画面可能仍显示此前的设置。"},
        // Replies: the masks, the copy and the poll that starts the re-read, the flags, the
        // number and the first names.
        CutCase{"LinkSetReadEnglish", Chain::LinkSet, English, 15,
                "The processor has it: link selection. The screen may still show the settings "
                "from before it until the next connect reads them."},
        CutCase{"LinkSetReadChinese", Chain::LinkSet, Chinese, 15,
                "处理器已执行：链结选择。下次连接读取之前，画面可能仍显示此前的设置。"},
        // The start written, never answered.
        CutCase{"DownloadStartEnglish", Chain::DownloadStart, English, 1,
                "Not confirmed (it may have been applied): unit download of show.unt. Check it "
                "after reconnecting."},
        CutCase{"DownloadStartChinese", Chain::DownloadStart, Chinese, 1,
                "未确认（可能已生效）：整机文件 show.unt 下传。重新连接后请检查此项。"},
        // Replies: the start, the information block, U03's blocks 0 and 1.
        CutCase{"DownloadRecordsEnglish", Chain::DownloadRecords, English, 5,
                "Not finished: unit download of show.unt. The processor's stored presets were "
                "emptied, and one of them may be half written. Repeat it after reconnecting."},
        CutCase{
            "DownloadRecordsChinese", Chain::DownloadRecords, Chinese, 5,
            "未完成：整机文件 show.unt 下传。处理器中保存的预设已被清空，其中一个可能只写入了一半"
            "。重新连接后请重新操作此项。"},
        // Replies: the information, U02's selection and its blocks 0 to 4.
        CutCase{"UploadEnglish", Chain::Upload, English, 8,
                "Not finished: unit upload. No file was written."},
        CutCase{"UploadChinese", Chain::Upload, Chinese, 8,
                "未完成：整机数据上传。未写入任何文件。"}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

// A store cut after its name step leaves the processor's image holding the typed name, the
// preset unstored. The header's number and name change together, when the store is
// acknowledged: after connecting again it shows the current preset with that preset's own
// name (before, the current number with the name typed for the store that never happened).
TEST_F(FileTransferTest, StoreCutAfterItsNameStepLeavesTheHeaderNumberWithItsOwnName) {
    sim_.setPreset(2, editedImage(2, "Show A"), true);
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    ASSERT_TRUE(waitScanWatchdogDone());
    quiet();
    // U02 recalled through the recall window.
    QTest::mouseClick(editor().button("rzbRecall"), Qt::LeftButton);
    ASSERT_TRUE(fmRecallPreset->isVisible());
    pick(*fmRecallPreset, 3);
    ASSERT_TRUE(fmStoreName->isVisible());
    QTest::mouseClick(fmStoreName->btnOK, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chainEnded(); }, 20000));
    const QString shownNumber = editor().label("lbPstNum")->text();
    const QString shownName = editor().label("lbPstName")->text();
    ASSERT_TRUE(shownNumber.endsWith("U02"));
    ASSERT_EQ(shownName.trimmed(), "Show A");

    // Store into U07 as "Late Show": the processor takes the name and answers nothing more,
    // so the store frame, which waits for the name's answer, never leaves.
    const auto storeLateShow = [this] {
        QTest::mouseClick(editor().button("rzbStore"), Qt::LeftButton);
        ASSERT_TRUE(fmStorePreset->isVisible());
        pick(*fmStorePreset, 7);
        ASSERT_TRUE(fmStoreName->isVisible());
        fmStoreName->edName->clear();
        QTest::keyClicks(fmStoreName->edName, "Late Show");
        QTest::mouseClick(fmStoreName->btnOK, Qt::LeftButton);
    };
    quiet();
    SimFaults silent;
    silent.dropAll = true;
    sim_.setFaults(silent);
    storeLateShow();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            return !fmNetwork->tmLinkBroken->isActive() &&
                   fmNetwork->lblScan->text().contains('\n');
        },
        30000));
    EXPECT_EQ(linkBrokenReport().toStdString(),
              "Not confirmed (it may have been applied): preset U07 store. Check it after "
              "reconnecting.");
    EXPECT_EQ(editor().label("lbPstNum")->text(), shownNumber);
    EXPECT_EQ(editor().label("lbPstName")->text(), shownName);
    EXPECT_FALSE(sim_.isPresetUsed(7)) << "the store never happened";
    EXPECT_EQ(sim_.requestCount(Mcs::MCS_STORE_PRESET), 0);

    // Connected again: the processor's image carries the typed name, its preset is still U02.
    sim_.setFaults(SimFaults{});
    editor().rzbMenuLinkClick();
    ASSERT_TRUE(waitConnectedAndRead());
    ASSERT_EQ(sim_.currentPreset(), 2);
    ASSERT_EQ(editor().model().GetImage()[Preset::NameOffset], 'L') << "the typed name was read";
    EXPECT_EQ(editor().label("lbPstNum")->text(), shownNumber);
    EXPECT_EQ(editor().label("lbPstName")->text(), shownName) << "U02 with U02's own name";

    // The same store acknowledged: number and name change together.
    ASSERT_TRUE(waitScanWatchdogDone());
    quiet();
    storeLateShow();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return chainEnded(); }, 20000));
    EXPECT_TRUE(editor().label("lbPstNum")->text().endsWith("U07"));
    EXPECT_EQ(editor().label("lbPstName")->text().trimmed(), "Late Show");
}
