// The link selection dialog driven as the user drives it, on the window services fake: the
// grid's radio rows and the columns they take away. What the main window makes of Set and
// Exit is in tests/unit/app/LinkSelServicesTest.cpp.
#include "tests/unit/editors/dynamics/LinkSelFixture.h"

#include "tests/FakeWindowServices.h"

#include <QTest>
#include <gtest/gtest.h>

#include <array>

namespace {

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

// The dialog on the window services fake.
class LinkSelDialogTest : public LinkSelFixture<FakeHost> {};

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
