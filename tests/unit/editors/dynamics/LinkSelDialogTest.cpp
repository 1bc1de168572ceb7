// The link selection dialog driven as the user drives it: the grid's radio rows and the
// columns they take away on the window services fake; Set writing masks and copies through
// the main window, and Exit showing the model's groups again after the main window's refresh,
// on a recording main window.
#include "tests/SessionTestAccess.h"
#include "tests/unit/dialogs/DialogTestSupport.h"

#include "device/LUnitControl.h"
#include "device/McsCodes.h"
#include "editors/dynamics/TfmLinkSel.h"
#include "platform/BitmapButton.h"
#include "tests/FakeWindowServices.h"

#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Masks = std::array<std::uint16_t, 8>;
constexpr Masks Factory = {1, 2, 1, 2, 4, 8, 16, 32};

struct Frame {
    std::uint8_t command;
    BSTM payload;
    bool operator==(const Frame&) const = default;
};

// The dialog (as fmLinkSel, where the main window's refresh shows the masks) on the services
// and model a host hands it.
template <class Host> class LinkSelFixture : protected Host, public ::testing::Test {
protected:
    void SetUp() override {
        fmLinkSel = &dialog_;
        this->clearSent();
    }
    void TearDown() override { fmLinkSel = nullptr; }

    using Host::model;
    BitmapButton* cell(int member, int leader) { return dialog_.linkButton(member, leader); }
    void click(int member, int leader) {
        BitmapButton* b = cell(member, leader);
        ASSERT_NE(b, nullptr) << member << " " << leader;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void press(QWidget* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // The leader whose button is down in each row.
    std::array<int, 8> rows() {
        std::array<int, 8> r{};
        r.fill(-1);
        for (int m = 0; m < 8; ++m)
            for (int l = m < 2 ? 0 : 2; l <= m; ++l)
                if (cell(m, l)->isDown()) r[std::size_t(m)] = l;
        return r;
    }
    Masks modelMasks() {
        Masks m{};
        for (int ch = 0; ch < 8; ++ch)
            m[std::size_t(ch)] = model().GetLinkMask(ch);
        return m;
    }

    EnvironmentGuard env_;
    TfmLinkSel dialog_{model(), this->services()};
};

// The services fake, its model and its recorded frames.
struct FakeHost {
    EditorServices& services() { return services_; }
    LUnitControl& model() { return *services_.model; }
    void clearSent() {
        services_.sink.sent.clear();
        services_.calls.clear();
    }
    FakeWindowServices services_;
};

// A recording main window: its copy, mask writes, re-read and refresh.
struct MainHost {
    EditorServices& services() { return *guard_.main; }
    LUnitControl& model() { return guard_.main->model(); }
    void clearSent() { guard_.main->sent.clear(); }
    RecordingMain& main() { return *guard_.main; }
    MainGuard guard_;
};

// The dialog on the window services fake.
class LinkSelDialogTest : public LinkSelFixture<FakeHost> {};

// The dialog on a recording main window: what the main window makes of Set (copies, mask
// writes and the re-read, or the copy inside the model and the reload) and its refresh
// showing the model's groups in the dialog.
class LinkSelDialogMainTest : public LinkSelFixture<MainHost> {
protected:
    void storeMasks(const Masks& masks) {
        main().session().SetBulkUpdate(true);
        for (int ch = 0; ch < 8; ++ch)
            model().SetLinkMask(ch, masks[std::size_t(ch)]);
        main().session().SetBulkUpdate(false);
    }
    std::vector<Frame> frames() {
        std::vector<Frame> f;
        for (const auto& s : main().sent)
            f.push_back({s.command, s.payload});
        return f;
    }
    void showDialog() {
        dialog_.show();
        main().sent.clear();
    }
};

} // namespace

TEST_F(LinkSelDialogTest, GridRowsAreRadioGroupsLedByTheDiagonal) {
    const struct {
        const char* name;
        int member;
        int leader;
        int tag;
    } cases[] = {
        {"rzbALinkInA", 0, 0, 0},  {"rzbBLinkInA", 1, 0, 0},  {"rzbBLinkInB", 1, 1, 1},
        {"rzb1LinkOut1", 2, 2, 0}, {"rzb3LinkOut2", 4, 3, 1}, {"rzb6LinkOut1", 7, 2, 0},
        {"rzb6LinkOut6", 7, 7, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TfmLinkSel::linkButtonName(c.member, c.leader), c.name);
        BitmapButton* b = cell(c.member, c.leader);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->tag(), c.tag);
        EXPECT_EQ(b->isDown(), c.member == c.leader);
        EXPECT_TRUE(b->isEnabled());
    }
    EXPECT_EQ(dialog_.findChildren<BitmapButton*>().size(), 24 + 2) << "the grids and Set, Exit";
    EXPECT_TRUE(TfmLinkSel::linkButtonName(2, 3).isEmpty()) << "no column past the row";
    EXPECT_TRUE(TfmLinkSel::linkButtonName(2, 1).isEmpty()) << "no column of the other side";

    click(4, 2); // Out3 follows Out1: its own button comes up
    EXPECT_TRUE(cell(4, 2)->isDown());
    EXPECT_FALSE(cell(4, 4)->isDown());
    click(4, 2); // a down button stays down
    EXPECT_TRUE(cell(4, 2)->isDown());
}

TEST_F(LinkSelDialogTest, AFollowerTakesItsColumnAwayFromLaterRows) {
    click(3, 2); // Out2 follows Out1
    for (int r = 4; r <= 7; ++r)
        EXPECT_FALSE(cell(r, 3)->isEnabled()) << r;
    EXPECT_EQ(dialog_.Modified, 1);
    click(3, 3); // Out2 leads itself again
    for (int r = 4; r <= 7; ++r)
        EXPECT_TRUE(cell(r, 3)->isEnabled()) << r;

    click(4, 3); // Out3 follows Out2 ...
    click(3, 2); // ... then Out2 follows Out1: Out3 goes back to leading itself
    for (int r = 4; r <= 7; ++r)
        EXPECT_FALSE(cell(r, 3)->isEnabled()) << r;
    EXPECT_TRUE(cell(4, 4)->isDown());
    EXPECT_FALSE(cell(4, 3)->isDown());
    for (int r = 5; r <= 7; ++r)
        EXPECT_TRUE(cell(r, 4)->isEnabled()) << "Out3's column is back " << r;
}

TEST_F(LinkSelDialogMainTest, SetOnlineCopiesWritesAndRereadsInOrder) {
    SessionTestAccess::Online(main().session()) = 1;
    showDialog();
    click(3, 2); // Out2 follows Out1
    click(4, 2); // Out3 follows Out1
    press(dialog_.bnSet);
    const std::vector<Frame> expected = {
        {Mcs::MCS_COPY_CHANNEL, {2, 3}}, {Mcs::MCS_COPY_CHANNEL, {2, 4}},
        {Mcs::MCS_LINK_MASK, {2, 7}},    {Mcs::MCS_LINK_MASK, {3, 0}},
        {Mcs::MCS_LINK_MASK, {4, 0}},    {Mcs::MCS_POLL, {}},
    };
    EXPECT_EQ(frames(), expected);
    for (const auto& s : main().sent)
        EXPECT_EQ(s.queueFlag, 1) << "every frame waits its turn";
    EXPECT_EQ(main().session().exchange().ackAction(), DeviceExchange::AckReread)
        << "the acknowledgement starts the full re-read";
    EXPECT_EQ(modelMasks(), (Masks{1, 2, 7, 0, 0, 8, 16, 32}));
    EXPECT_FALSE(dialog_.isVisible());
}

TEST_F(LinkSelDialogMainTest, SetWithoutChangeDoesNothingButClose) {
    SessionTestAccess::Online(main().session()) = 1;
    storeMasks({3, 0, 1, 6, 0, 8, 48, 0});
    main().RefreshAll(&main().model());
    showDialog();
    click(1, 0); // re-choosing what is shown
    press(dialog_.bnSet);
    EXPECT_TRUE(main().sent.empty());
    EXPECT_EQ(main().session().exchange().ackAction(), DeviceExchange::AckNone);
    EXPECT_FALSE(dialog_.isVisible());
}

TEST_F(LinkSelDialogMainTest, SetOfflineCopiesInsideTheModelAndReloads) {
    main().session().SetBulkUpdate(true);
    model().SetDelay(2, 480); // Out1
    model().SetDelay(3, 0);
    model().SetDelay(0, 96); // InA
    main().session().SetBulkUpdate(false);
    storeMasks({1, 2, 3, 0, 4, 8, 16, 32}); // Out1 leads Out2
    main().RefreshAll(&main().model());
    showDialog();
    click(1, 0); // InB follows InA
    click(3, 3); // Out2 leads itself again
    press(dialog_.bnSet);
    EXPECT_EQ(modelMasks(), (Masks{3, 0, 1, 2, 4, 8, 16, 32}));
    EXPECT_EQ(model().GetDelay(1), 96) << "InB took InA's settings";
    EXPECT_EQ(model().GetDelay(3), 0) << "a channel leaving a group is not copied";
    for (const Frame& f : frames()) {
        EXPECT_NE(f.command, Mcs::MCS_COPY_CHANNEL);
        EXPECT_NE(f.command, Mcs::MCS_POLL);
    }
    EXPECT_EQ(rows(), (std::array<int, 8>{0, 0, 2, 3, 4, 5, 6, 7}))
        << "the reload shows the new groups";
    EXPECT_FALSE(dialog_.isVisible());
}

TEST_F(LinkSelDialogMainTest, ExitShowsTheModelAgainOnlyAfterAChange) {
    storeMasks({1, 2, 7, 0, 0, 8, 16, 32});
    main().RefreshAll(&main().model());
    showDialog();
    click(1, 0);
    click(3, 3);
    press(dialog_.bnExit);
    EXPECT_EQ(rows(), (std::array<int, 8>{0, 1, 2, 2, 2, 5, 6, 7}));
    EXPECT_TRUE(main().sent.empty());
    EXPECT_EQ(modelMasks(), (Masks{1, 2, 7, 0, 0, 8, 16, 32}));
    EXPECT_FALSE(dialog_.isVisible());

    dialog_.ShowLinkMask(5, 8 | 16); // Out4 leads Out5, not in the model
    showDialog();                    // showing clears Modified
    press(dialog_.bnExit);
    EXPECT_EQ(rows(), (std::array<int, 8>{0, 1, 2, 2, 2, 5, 5, 7})) << "no click: the grid is kept";
}

TEST_F(LinkSelDialogTest, ShowLinkMaskPressesTheLeadersColumnAndRunsTheRows) {
    click(4, 2); // Out3 follows Out1: column Out3 taken away
    const std::array<int, 8> before = rows();
    dialog_.ShowLinkMask(4, 0); // a follower's word changes nothing
    EXPECT_EQ(rows(), before);

    dialog_.ShowLinkMask(4, 12); // Out3 leading Out4
    EXPECT_TRUE(cell(4, 4)->isDown());
    EXPECT_TRUE(cell(5, 4)->isDown());
    EXPECT_TRUE(cell(6, 4)->isEnabled()) << "row Out3 leads: its column is back";
    EXPECT_FALSE(cell(6, 5)->isEnabled()) << "row Out4 follows: its column is gone";
    EXPECT_EQ(dialog_.Modified, 1);

    dialog_.ShowLinkMask(2, 0xFFC1); // bits past Out6 are ignored
    EXPECT_TRUE(cell(2, 2)->isDown());
    dialog_.ShowLinkMask(8, 0xFF); // no such channel
    dialog_.ShowLinkMask(-1, 0xFF);
}

TEST_F(LinkSelDialogMainTest, TheMainWindowsRefreshShowsTheModelsGroups) {
    const struct {
        const char* name;
        Masks masks;
        std::array<int, 8> rows;
    } cases[] = {
        {"factory", Factory, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"inputs linked, three outputs", {3, 0, 7, 0, 0, 8, 16, 32}, {0, 0, 2, 2, 2, 5, 6, 7}},
        {"Out1 with Out3, Out2 with Out4 and Out6",
         {1, 2, 5, 2 | 8 | 32, 0, 0, 16, 0},
         {0, 1, 2, 3, 2, 3, 6, 3}},
        {"all outputs one group", {1, 2, 63, 0, 0, 0, 0, 0}, {0, 1, 2, 2, 2, 2, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeMasks(c.masks);
        main().RefreshAll(&main().model());
        EXPECT_EQ(rows(), c.rows);
        showDialog();
        press(dialog_.bnSet);
        EXPECT_TRUE(main().sent.empty()) << "the grid is the model's";
    }
}
