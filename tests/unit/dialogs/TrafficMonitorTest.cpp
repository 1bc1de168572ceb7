#include "app/TfmMain.h"
#include "dialogs/TfmHidData.h"
#include "dialogs/TrafficLineView.h"
#include "tests/FakeWindowServices.h"
#include "tests/SessionTestAccess.h"
#include "tests/unit/dialogs/DialogTestSupport.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The monitor on the services a host hands it.
template <class Host> class TrafficMonitorFixture : protected Host, public ::testing::Test {
protected:
    // The list's lines once the lines added so far have reached it (a turn of the loop).
    QStringList lines() const {
        QCoreApplication::processEvents();
        const QAbstractItemModel* model = d_.hbHidData->model();
        QStringList out;
        for (int i = 0; i < model->rowCount(); ++i)
            out << model->index(i, 0).data().toString();
        return out;
    }
    int currentRow() const { return d_.hbHidData->currentIndex().row(); }

    TfmHidData d_{Host::services()};
};

struct FakeHost {
    DialogServices& services() { return services_; }
    FakeWindowServices services_;
};

struct MainHost {
    DialogServices& services() { return *guard_.main; }
    MainGuard guard_;
};

// The monitor on the window services fake; lines are added as the link's traffic sink adds
// them.
class TrafficMonitorTest : public TrafficMonitorFixture<FakeHost> {};

// The monitor as the main window's traffic sink: which lines the link makes for it.
class TrafficMonitorMainTest : public TrafficMonitorFixture<MainHost> {
protected:
    void SetUp() override {
        main().session().SetTrafficSink([this](const QString& line) { d_.AddLine(line); });
    }
    RecordingMain& main() { return *guard_.main; }
};

TEST_F(TrafficMonitorTest, ShowingAndHidingTellTheMainWindow) {
    EXPECT_FALSE(services_.trafficMonitorVisible);
    d_.show();
    EXPECT_TRUE(services_.trafficMonitorVisible);
    d_.close();
    EXPECT_FALSE(services_.trafficMonitorVisible);
}

// Lines are added only while the monitor is visible, except those marked always (the
// discovery replies).
TEST_F(TrafficMonitorMainTest, LinesOnlyWhileVisibleExceptAlways) {
    main().session().AddTrafficLine("NET R 01 ");
    main().session().AddTrafficLine("UDP R 02 ", true);
    EXPECT_EQ(lines(), QStringList{"UDP R 02 "});
    d_.show();
    main().session().AddTrafficLine("NET R 03 ");
    d_.hide();
    main().session().AddTrafficLine("NET R 04 ");
    EXPECT_EQ(lines(), (QStringList{"UDP R 02 ", "NET R 03 "}));
    EXPECT_EQ(currentRow(), 1) << "the newest line is selected";
}

TEST_F(TrafficMonitorMainTest, LinkLinesNeedAnOpenLink) {
    d_.show();
    const std::uint8_t frame[] = {0x10, 0x02, 0x00, 0x01, 0x01, 0x12, 0x10, 0x03, 0x13};
    for (LinkTraffic traffic : {LinkTraffic::Written, LinkTraffic::Read, LinkTraffic::Rewritten})
        SessionTestAccess::linkOwner(main().session()).OnLinkTraffic(traffic, frame, 9);
    EXPECT_TRUE(lines().isEmpty());
}

TEST_F(TrafficMonitorTest, ClearEmptiesTheListAndNewLinesFollow) {
    d_.show();
    for (int i = 0; i < 3; ++i)
        d_.AddLine(QString("COM R %1 ").arg(i));
    QTest::mouseClick(d_.bnClear, Qt::LeftButton);
    EXPECT_TRUE(lines().isEmpty());
    d_.AddLine("COM R 09 ");
    EXPECT_EQ(lines(), QStringList{"COM R 09 "});
}

// A monitor left open keeps a bounded list: the oldest lines go first.
TEST_F(TrafficMonitorTest, FullListDropsItsOldestLines) {
    EXPECT_EQ(d_.LineLimit(), TfmHidData::DefaultLineLimit);
    d_.SetLineLimit(20);
    for (int i = 0; i < 45; ++i)
        d_.AddLine(QString::number(i));
    const QStringList kept = lines();
    ASSERT_LE(kept.size(), 20);
    ASSERT_GE(kept.size(), 18);
    EXPECT_EQ(kept.back(), "44");
    for (int i = 1; i < kept.size(); ++i)
        EXPECT_EQ(kept[i].toInt(), kept[i - 1].toInt() + 1) << "in order, no gaps";
    EXPECT_EQ(currentRow(), kept.size() - 1);
}

// Lines made in one turn of the event loop (a connect read) reach the list as one insertion and one
// selection.
TEST_F(TrafficMonitorTest, LinesOfOneTurnAreAddedAtOnce) {
    d_.show();
    QAbstractItemModel* model = d_.hbHidData->model();
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < 500; ++i)
        d_.AddLine(QString("COM R %1 ").arg(i));
    EXPECT_EQ(inserted.count(), 0) << "nothing yet within the turn";
    const QStringList shown = lines();
    EXPECT_EQ(inserted.count(), 1);
    ASSERT_EQ(shown.size(), 500);
    EXPECT_EQ(shown.back(), "COM R 499 ");
    EXPECT_EQ(currentRow(), 499) << "the newest line is selected";
}

} // namespace
