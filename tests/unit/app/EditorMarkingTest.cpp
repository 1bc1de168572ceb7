// The link-group services mark the editor windows of every member of the edited channel's
// group, so each reloads when it is next activated.
#include "tests/ui/FormsTestSupport.h"

#include "device/LUnitControl.h"
#include "editors/dynamics/CompWindow.h"
#include "editors/dynamics/GateWindow.h"
#include "editors/eq/EqWindow.h"
#include "platform/EditBox.h"

#include <QComboBox>
#include <QTest>

namespace {
std::vector<int> pending(EditorWindow* (*windowFor)(int), int first, int last) {
    std::vector<int> marked;
    for (int ch = first; ch <= last; ++ch)
        if (windowFor(ch)->RefreshPending == 1) marked.push_back(ch);
    return marked;
}
EditorWindow* eq(int ch) {
    return EqWindowFor(ch);
}
EditorWindow* comp(int ch) {
    return CompWindowFor(ch);
}
EditorWindow* gate(int ch) {
    return GateWindowFor(ch);
}

// The forms as at start-up, the editors among them.
class EditorMarkingTest : public FormsFixture {};
} // namespace

TEST_F(EditorMarkingTest, MarkingReachesEveryEditorOfTheGroup) {
    m().BulkUpdate = 1;                // masks only, no frames
    m().Model->SetLinkMask(2, 0b0111); // Out1 leads Out2 and Out3
    m().Model->SetLinkMask(3, 0);
    m().Model->SetLinkMask(4, 0);
    m().Model->SetLinkMask(0, 0b11); // InA leads InB
    m().Model->SetLinkMask(1, 0);
    m().BulkUpdate = 0;

    m().MarkLinkedPeqOut(4);
    EXPECT_EQ(pending(eq, 2, 7), (std::vector<int>{2, 3, 4}));
    m().MarkLinkedComp(7); // a lone output marks only its own window
    EXPECT_EQ(pending(comp, 2, 7), (std::vector<int>{7}));
    m().MarkLinkedGate(1);
    EXPECT_EQ(pending(gate, 0, 1), (std::vector<int>{0, 1}));
    m().MarkLinkedPeqIn(0);
    EXPECT_EQ(pending(eq, 0, 1), (std::vector<int>{0, 1}));
}

// A band commit in an EQ window marks the other windows of the link group and leaves the
// committing window unmarked; a crossover change leaves it marked, so it reloads (band 1
// selected) at its next activation.
TEST_F(EditorMarkingTest, EqCommitsMarkTheLinkGroup) {
    m().BulkUpdate = 1;
    m().Model->SetLinkMask(2, 0b000011); // Out1 leads Out2
    m().Model->SetLinkMask(3, 0);
    m().BulkUpdate = 0;
    EqEditorWindow& out1 = *fmPeqOut1;
    out1.LoadFromModel(m().Model);
    auto* gain = out1.findChild<EditBox*>("edPeqGain");
    gain->setText("2");
    QTest::keyClick(gain, Qt::Key_Return);
    EXPECT_EQ(out1.RefreshPending, 0);
    EXPECT_EQ(fmPeqOut2->RefreshPending, 1);
    EXPECT_EQ(fmPeqOut3->RefreshPending, 0) << "not in the group";
    EXPECT_EQ(m().Model->GetPeqBand(3, 0).gain, 140) << "stored for the whole group";

    QTest::keyClick(out1.findChild<QComboBox*>("cbPeqBand"), Qt::Key_Down);
    QTest::keyClick(out1.findChild<QComboBox*>("cbLowType"), Qt::Key_Down);
    EXPECT_EQ(out1.RefreshPending, 1);
    out1.FormActivate();
    EXPECT_EQ(out1.findChild<QComboBox*>("cbPeqBand")->currentIndex(), 0) << "reloaded";
    EXPECT_EQ(out1.RefreshPending, 0);
}
