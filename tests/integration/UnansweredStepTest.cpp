// A chain whose request the link counts as answered while the chain could not take the answer
// (here: an answer naming another unit) never waits forever: the request is asked again after
// the link's reply time-out, and past the link's re-send limit the link ends with its report.
#include "tests/integration/EditorFixture.h"
#include "tests/integration/TransferSupport.h"

#include "dialogs/TfmProcess.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <iostream>
#include <ostream>
#include <string>

using namespace transfer;

namespace {

class UnansweredStepTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        ASSERT_TRUE(dir_.isValid());
        sim_.setPreset(4, editedImage(4, "Four"), true);
        sim_.setCurrentImage(editedImage(11, "Live"));
    }

    // Connected and read, the level poll paused and the log emptied; from now on the answers
    // named by `foreign` carry another unit id.
    void connectThenAnswerForeign(SimForeignAnswer foreign) {
        startEditor();
        ASSERT_TRUE(waitConnectedAndRead());
        pauseLevelPoll();
        ASSERT_TRUE(waitLinkIdle());
        sim_.clearLog();
        SimFaults f;
        f.foreignAnswer = foreign;
        sim_.setFaults(f);
        progressClosed_ = std::make_unique<QSignalSpy>(&editor().session().exchange(),
                                                       &DeviceExchange::progressClosed);
    }

    bool chainEnded() const { return progressClosed_->count() > 0 && !fmProcess->isVisible(); }

    QTemporaryDir dir_;
    std::unique_ptr<QSignalSpy> progressClosed_;
};

} // namespace

TEST_F(UnansweredStepTest, UploadAsksAgainForTheInformationBlock) {
    connectThenAnswerForeign({Mcs::READ_EEPROM, 1, 2});
    env_->nextSaveFile = dir_.filePath("unit.unt");
    QElapsedTimer took;
    took.start();
    editor().UploadClick();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo::exists(dir_.filePath("unit.unt")) && chainEnded(); }, 20000))
        << "the upload never completed";
    std::cout << "[ figures  ] upload completed in " << took.elapsed() << " ms\n";
    EXPECT_GE(sim_.requestCount(Mcs::READ_EEPROM), 2) << "asked again";
    EXPECT_EQ(progressClosed_->count(), 1) << "the chain ended once";
    const BSTM file = readFile(dir_.filePath("unit.unt"));
    ASSERT_EQ(file.size(), std::size_t(UnitFile::Size));
    const auto rec = file.begin() + UnitFile::RecordsOffset + UnitFile::RecordSize * 3;
    EXPECT_EQ(rec[0], 4);
    const PresetImage stored = sim_.presetImage(4);
    EXPECT_TRUE(std::equal(stored.begin(), stored.begin() + 600, rec + 1));
    EXPECT_TRUE(editor().session().HasOpenLink());
}

TEST_F(UnansweredStepTest, RecallAsksAgainForAParameterBlock) {
    connectThenAnswerForeign({Mcs::MCS_READ_PARAMETERS, 5, 2}); // block 4's answer
    editor().RecallPreset(4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chainEnded(); }, 20000)) << "the recall never ended";
    int block4 = 0;
    for (const Request& r : requests(sim_))
        block4 += r.code == Mcs::MCS_READ_PARAMETERS && r.arg0 == 4;
    EXPECT_GE(block4, 2) << "asked again";
    EXPECT_EQ(sim_.requestCount(Mcs::MCS_READ_PARAMETERS), 12 + block4) << "every other block once";
    EXPECT_EQ(progressClosed_->count(), 1) << "the chain ended once";
    EXPECT_TRUE(sameBytes(editor().model().GetImage(), sim_.currentImage(), 2, Preset::Size))
        << "the model holds what the processor holds";
    EXPECT_EQ(editor().label("lbPstName")->text(), "Four          ");
    EXPECT_TRUE(editor().session().HasOpenLink());
}

// The first request of the connect read is answered under another unit id while the scan
// dialog still shows that the processor was found: the connected link stays, and the read
// asks again and completes (a reply naming another unit fails only a scan's attempt).
TEST_F(UnansweredStepTest, AForeignAnswerWhileTheScanShowsItsSuccessKeepsTheLink) {
    SimFaults f;
    f.foreignAnswer = SimForeignAnswer{Mcs::MCS_GET_PRESET_FLAGS, 1, 2};
    sim_.setFaults(f);
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead()) << "the connect read never completed";
    EXPECT_GE(sim_.requestCount(Mcs::MCS_GET_PRESET_FLAGS), 2) << "asked again";
    EXPECT_TRUE(editor().session().HasOpenLink());
    EXPECT_TRUE(sameBytes(editor().model().GetImage(), sim_.currentImage(), 2, Preset::Size))
        << "the model holds what the processor holds";
}

// Every answer to the request is one the chain cannot take: asked again as often as the link
// re-sends, then the link ends as one that got no reply, and the report names the upload.
TEST_F(UnansweredStepTest, ARequestNeverAnsweredForTheChainEndsTheLink) {
    connectThenAnswerForeign({Mcs::READ_EEPROM, 0, 2});
    QSignalSpy broken(&editor().session(), &DeviceSession::linkBroken);
    editor().UploadClick();
    ASSERT_TRUE(QTest::qWaitFor([] { return fmNetwork->lblScan->text().startsWith("Link Broken"); },
                                30000));
    EXPECT_EQ(broken.count(), 1);
    EXPECT_EQ(fmNetwork->lblScan->text().toStdString(),
              "Link Broken\nNot finished: unit upload. No file was written.");
    // Asked once, then again twice (the link's re-send limit); the link may also have re-sent
    // it on its own while it had nothing in flight.
    EXPECT_GE(sim_.requestCount(Mcs::READ_EEPROM), 3);
    EXPECT_FALSE(fmProcess->isVisible());
}
