#include "platform/EditCommitFilter.h"
#include "platform/EditBox.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

struct FocusCase {
    const char* name;
    Qt::FocusReason reason;
    bool commits;
};

void loseFocus(QWidget* w, Qt::FocusReason reason) {
    QFocusEvent ev(QEvent::FocusOut, reason);
    QApplication::sendEvent(w, &ev);
}

} // namespace

TEST(EditCommitFilterTest, FocusLossCommitsUnlessToAnotherWindowOrPopup) {
    const FocusCase cases[] = {
        {"tab", Qt::TabFocusReason, true},
        {"back tab", Qt::BacktabFocusReason, true},
        {"mouse", Qt::MouseFocusReason, true},
        {"other", Qt::OtherFocusReason, true},
        {"another window", Qt::ActiveWindowFocusReason, false},
        {"popup", Qt::PopupFocusReason, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit edit;
        std::vector<EditCommitFilter::Reason> seen;
        EditCommitFilter::install(&edit, [&](EditCommitFilter::Reason r) { seen.push_back(r); });
        loseFocus(&edit, c.reason);
        ASSERT_EQ(seen.size(), c.commits ? 1u : 0u);
        if (c.commits) {
            EXPECT_EQ(seen[0], EditCommitFilter::Reason::FocusOut);
        }
    }
}

// Return and Enter commit, also with unchanged text; other keys do not.
TEST(EditCommitFilterTest, ReturnAndEnterCommitEvenWithUnchangedText) {
    QLineEdit edit("+0.0");
    std::vector<EditCommitFilter::Reason> seen;
    EditCommitFilter::install(&edit, [&](EditCommitFilter::Reason r) { seen.push_back(r); });
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClick(&edit, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(&edit, Qt::Key_Tab);
    QTest::keyClick(&edit, Qt::Key_A);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], EditCommitFilter::Reason::Enter);
    EXPECT_EQ(seen[1], EditCommitFilter::Reason::Enter);
}

// Return takes the value; leaving the box afterwards commits again only when its text is no
// longer what that commit left (a high-pass typed and taken with Return went out twice once
// Tab left its box). The handler here rewrites the text, as the windows' handlers do.
TEST(EditCommitFilterTest, LeavingAfterReturnCommitsOnlyAChangedText) {
    using R = EditCommitFilter::Reason;
    const struct {
        const char* name;
        std::function<void(QLineEdit&)> after; // between Return and the focus loss
        std::vector<R> commits;
    } cases[] = {
        {"left as Return left it", [](QLineEdit&) {}, {R::Enter}},
        {"typed into after Return",
         [](QLineEdit& e) { QTest::keyClick(&e, Qt::Key_1); },
         {R::Enter, R::FocusOut}},
        {"Return again",
         [](QLineEdit& e) { QTest::keyClick(&e, Qt::Key_Return); },
         {R::Enter, R::Enter}},
        {"to another window and back",
         [](QLineEdit& e) { loseFocus(&e, Qt::ActiveWindowFocusReason); },
         {R::Enter}},
        {"left once already",
         [](QLineEdit& e) { loseFocus(&e, Qt::MouseFocusReason); },
         {R::Enter, R::FocusOut}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit edit("80");
        std::vector<R> seen;
        EditCommitFilter::install(&edit, [&](R r) {
            seen.push_back(r);
            edit.setText("80.6");
        });
        QTest::keyClick(&edit, Qt::Key_Return);
        c.after(edit);
        loseFocus(&edit, Qt::TabFocusReason);
        EXPECT_EQ(seen, c.commits);
    }
}

// A commit handler that moves the focus away does not commit a second time.
TEST(EditCommitFilterTest, NoNestedCommitWhenTheHandlerMovesFocus) {
    QLineEdit edit;
    int commits = 0;
    EditCommitFilter::install(&edit, [&](EditCommitFilter::Reason) {
        ++commits;
        loseFocus(&edit, Qt::OtherFocusReason);
    });
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(commits, 1);
}

TEST(EditBoxTest, ReportsCommitsAndKeysAndMovesTheCaretToTheEnd) {
    EditBox box;
    box.setText("-20.5dB");
    QSignalSpy commits(&box, &EditBox::committed);
    QSignalSpy keys(&box, &EditBox::keyDown);
    QTest::keyClick(&box, Qt::Key_Return);
    box.setText("-20.0dB");
    loseFocus(&box, Qt::TabFocusReason);
    loseFocus(&box, Qt::PopupFocusReason);
    EXPECT_EQ(commits.count(), 2);
    ASSERT_EQ(keys.count(), 1);
    EXPECT_EQ(keys.first().at(0).toInt(), int(Qt::Key_Return));

    box.setCursorPosition(0);
    box.moveCaretToEnd();
    EXPECT_EQ(box.cursorPosition(), box.text().size());
}

// A box destroyed while it holds the focus loses it inside the base destructor; no commit
// may reach the half-destroyed box then.
TEST(EditCommitFilterTest, BoxDestroyedWithTheFocusCommitsNothing) {
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* box = new EditBox(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }, 1000));
    QSignalSpy commits(box, &EditBox::committed);
    delete box;
    EXPECT_EQ(commits.count(), 0);
    EXPECT_NE(other, nullptr);
}
