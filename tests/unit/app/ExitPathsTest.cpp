// Leaving the editor: the close box asks first and keeps asking until answered; OK ends the
// program also when no processor is linked.
#include "tests/ui/FormsTestSupport.h"

#include "dialogs/TfmExit.h"

namespace {
// The forms as at start-up: the ways out of the program.
class ExitPathsTest : public FormsFixture {};
} // namespace

TEST_F(ExitPathsTest, CloseBoxAsksAgainUntilAnswered) {
    m().show();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        m().close();
        EXPECT_TRUE(m().isVisible()) << "the window stays open";
        EXPECT_TRUE(fmExit->isVisible()) << "the exit dialog is up";
        EXPECT_FALSE(fmExit->isModal()) << "the close box's dialog is not modal";
        EXPECT_EQ(m().ExitConfirmed, 0);
    }
    fmExit->btnExitClick(); // Cancel
    EXPECT_FALSE(fmExit->isVisible());
    EXPECT_TRUE(m().isVisible());
    EXPECT_EQ(m().ExitConfirmed, 0);
    m().close();
    EXPECT_TRUE(fmExit->isVisible()) << "after Cancel the next close asks again";
    EXPECT_TRUE(m().isVisible());
}

TEST_F(ExitPathsTest, ExitOkWithoutALinkClosesTheWindow) {
    const struct {
        const char* name;
        bool fromMenu;
    } cases[] = {{"close box", false}, {"File/Exit", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m().show();
        env_->modals.clear();
        if (c.fromMenu) {
            m().menuItem("Exit")->trigger();
            ASSERT_EQ(env_->modals.size(), 1u);
            EXPECT_EQ(env_->modals.front(), "fmExit");
        } else {
            m().close();
        }
        fmExit->btnOKClick();
        EXPECT_EQ(m().ExitConfirmed, 1);
        EXPECT_FALSE(m().isVisible()) << "the window closes";
        EXPECT_FALSE(fmExit->isVisible());
        EXPECT_FALSE(m().session().HasOpenLink());
        m().ExitConfirmed = 0; // next case
    }
}
