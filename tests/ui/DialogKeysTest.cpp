// The keyboard in the house dialogs, on the forms as start-up builds them: Tab reaches the
// picture buttons and shows it, Space presses the focused one, Enter the focused or default
// button, Escape the cancel button. A user found no button reachable from the keyboard and
// Enter doing nothing in About, the message boxes and the channel-name list.
#include "tests/SessionTestAccess.h"
#include "tests/integration/MenuClick.h"
#include "tests/ui/FormsTestSupport.h"

#include "dialogs/DialogKeys.h"
#include "dialogs/TfmExit.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

namespace {

// The clicks of a set of buttons, by button name in the order pressed per button.
class ClickSpies {
public:
    explicit ClickSpies(const QList<BitmapButton*>& buttons) {
        for (BitmapButton* b : buttons)
            spies_.push_back(
                {b->objectName(), std::make_unique<QSignalSpy>(b, &BitmapButton::clicked)});
    }
    QStringList pressed() const {
        QStringList names;
        for (const auto& [name, spy] : spies_)
            for (int i = 0; i < spy->count(); ++i)
                names << name;
        return names;
    }

private:
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> spies_;
};

class DialogKeysTest : public FormsFixture {
protected:
    QDialog& open(const char* name) {
        auto* d = m().findChild<QDialog*>(name);
        EXPECT_NE(d, nullptr) << name;
        // The start-up splash would keep the activation.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != d && w->isVisible()) w->hide();
        d->show();
        d->activateWindow();
        QApplication::setActiveWindow(d); // offscreen, a window shown again is not activated
        EXPECT_TRUE(QTest::qWaitFor([d] { return QApplication::activeWindow() == d; })) << name;
        return *d;
    }
    static BitmapButton* button(QDialog& d, const char* name) {
        return name ? d.findChild<BitmapButton*>(name) : nullptr;
    }
    // A key as the user types it: to the focused control, from where it travels up.
    static void type(QDialog& d, Qt::Key key) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target && target->window() == &d ? target : &d, key);
    }
    // Tabs until the button has the focus; false when the chain never reaches it.
    static bool tabTo(QDialog& d, BitmapButton* b) {
        for (int i = 0; i < 40 && QApplication::focusWidget() != b; ++i)
            type(d, Qt::Key_Tab);
        return QApplication::focusWidget() == b;
    }
    // Opens a dialog as the user does, by clicking the main window's button for it; the
    // modal run shows the dialog and returns, so the test's events drive it.
    QDialog& openByClick(const char* mainButton, const char* dialog) {
        env_->modal = RecordingEnvironment::Modal::Show;
        m().show();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != main_.get() && w->isVisible()) w->hide();
        QTest::mouseClick(m().button(mainButton), Qt::LeftButton);
        auto* d = m().findChild<QDialog*>(dialog);
        EXPECT_TRUE(d && d->isVisible()) << dialog;
        return activated(*d);
    }
    // Activates a shown window as the window manager would.
    static QDialog& activated(QDialog& d) {
        d.activateWindow();
        QApplication::setActiveWindow(&d); // offscreen, a window shown again is not activated
        EXPECT_TRUE(QTest::qWaitFor([&d] { return QApplication::activeWindow() == &d; }))
            << d.objectName().toStdString();
        return d;
    }
    static std::string focusName() {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName().toStdString() : std::string();
    }
};

} // namespace

// Enter and Escape press the dialog's own buttons; a dialog without a default takes Enter
// for nothing and stays open.
TEST_F(DialogKeysTest, EnterPressesTheDefaultAndEscapeTheCancelButton) {
    const struct {
        const char* dialog;
        const char* focus; // the control the key is typed in; null: as the dialog shows
        Qt::Key key;
        const char* pressed; // the button the key must press; null: none
        bool closes;
    } cases[] = {
        {"fmAbout", nullptr, Qt::Key_Return, "btnOK", true},
        {"fmInformation", nullptr, Qt::Key_Return, "btnOK", true},
        {"fmInformation", nullptr, Qt::Key_Enter, "btnOK", true},
        {"fmExit", nullptr, Qt::Key_Escape, "btnCancel", true},
        {"fmPeqRst", nullptr, Qt::Key_Escape, "btnCancel", true},
        {"fmChNameList", "edMatrixChNameOut3", Qt::Key_Return, "btnOK", true},
        {"fmChNameList", nullptr, Qt::Key_Escape, "btnCancel", true},
        {"fmTest", "cbSineFreq", Qt::Key_Return, "bnExit", true},
        {"fmTest", nullptr, Qt::Key_Escape, "bnExit", true},
        {"fmCopy", "cbInSource", Qt::Key_Return, nullptr, false},
        {"fmCopy", nullptr, Qt::Key_Escape, "bnExit", true},
        {"fmLinkSel", nullptr, Qt::Key_Escape, "bnExit", true},
        {"fmNetworkSetup", nullptr, Qt::Key_Escape, "bnExit", true},
        {"fmLockSetup", nullptr, Qt::Key_Escape, "btnExit", true},
        {"fmChannelName", nullptr, Qt::Key_Escape, "bnCancel", true},
        {"fmStoreName", nullptr, Qt::Key_Escape, "bnCancel", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " key " + std::to_string(c.key));
        QDialog& d = open(c.dialog);
        if (c.focus) {
            auto* w = d.findChild<QWidget*>(c.focus);
            ASSERT_NE(w, nullptr);
            w->setFocus(Qt::OtherFocusReason);
        }
        ClickSpies spies(d.findChildren<BitmapButton*>());
        type(d, c.key);
        const QStringList pressed = spies.pressed();
        EXPECT_EQ(pressed, c.pressed ? QStringList{c.pressed} : QStringList{});
        EXPECT_EQ(d.isVisible(), !c.closes);
        d.hide();
    }
}

// The RS-232 help window scrolled on every key and kept Escape to itself: a user could close
// it only with the mouse. Opened from the Help menu in each language, Escape closes it.
TEST_F(DialogKeysTest, EscapeClosesTheRs232HelpWindow) {
    const struct {
        const char* languageItem;
        const char* window;
    } cases[] = {{"English", "fmRs232CodeEnglish"}, {"ChineseSimplified", "fmRs232Code"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        choose(c.languageItem);
        env_->modal = RecordingEnvironment::Modal::Show;
        m().show();
        clickMenuItem(m(), "Help", "Rs232Code");
        auto* d = m().findChild<QDialog*>(c.window);
        ASSERT_TRUE(d && d->isVisible());
        QDialog& help = activated(*d);
        type(help, Qt::Key_Down); // the other keys still scroll, and keep the window open
        EXPECT_TRUE(help.isVisible());
        type(help, Qt::Key_Escape);
        EXPECT_FALSE(help.isVisible()) << "Escape closed the window";
        EXPECT_EQ(help.result(), QDialog::Rejected);
    }
}

// An edit box that clicks OK on Enter itself keeps doing so, and the key presses OK once only.
TEST_F(DialogKeysTest, EnterInABoxThatClicksOkRunsOkOnce) {
    const struct {
        const char* dialog;
        const char* message; // what OK shows offline; null: nothing
    } cases[] = {{"fmChannelName", nullptr}, {"fmLockSetup", "You Must Connect First !!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        env_->messages.clear();
        env_->modals.clear();
        QDialog& d = open(c.dialog);
        auto* box = d.findChild<EditBox*>("edName");
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), box) << "the box has the focus on show";
        QSignalSpy accepted(&d, &QDialog::accepted);
        type(d, Qt::Key_Return);
        EXPECT_EQ(accepted.count(), 1) << "OK ran once";
        EXPECT_FALSE(d.isVisible());
        if (c.message) {
            ASSERT_EQ(env_->modals.size(), 1u) << "one message, not two";
            EXPECT_EQ(env_->modals[0], "fmInformation");
        }
    }
}

// Tab reaches the buttons and draws a focus frame on the focused one; Space presses it and
// Enter presses the focused button, not the default one.
TEST_F(DialogKeysTest, TabReachesButtonsWhichShowFocusAndTakeSpaceAndEnter) {
    const struct {
        const char* dialog;
        const char* button;
        Qt::Key key;
    } cases[] = {
        {"fmExit", "btnCancel", Qt::Key_Space},    {"fmExit", "btnCancel", Qt::Key_Return},
        {"fmInformation", "btnOK", Qt::Key_Space}, {"fmChNameList", "btnCancel", Qt::Key_Space},
        {"fmPeqRst", "btnCancel", Qt::Key_Return}, {"fmAbout", "btnOK", Qt::Key_Space},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + c.button + " key " + std::to_string(c.key));
        QDialog& d = open(c.dialog);
        BitmapButton* b = button(d, c.button);
        ASSERT_NE(b, nullptr);
        b->clearFocus(); // a dialog's only button may have it from the show
        const QImage unfocused = b->grab().toImage();
        ASSERT_TRUE(tabTo(d, b)) << "Tab reaches the button";
        EXPECT_NE(b->grab().toImage(), unfocused) << "the focused button looks focused";
        ClickSpies spies(d.findChildren<BitmapButton*>());
        type(d, c.key);
        EXPECT_EQ(spies.pressed(), QStringList{c.button}) << "the focused button alone";
        EXPECT_FALSE(d.isVisible());
    }
}

// Every house dialog with picture buttons has its row, and the row's buttons exist.
TEST_F(DialogKeysTest, EveryDialogWithPictureButtonsHasItsKeys) {
    int dialogs = 0;
    for (QDialog* d : m().findChildren<QDialog*>()) {
        if (d->findChildren<BitmapButton*>().isEmpty()) continue;
        SCOPED_TRACE(d->objectName().toStdString());
        if (d->objectName() == "fmHidData") continue; // a monitor: no OK, no Cancel
        ++dialogs;
        const DialogKeys::Buttons* row = DialogKeys::buttonsOf(d->objectName());
        ASSERT_NE(row, nullptr);
        for (const char* name : {row->defaultButton, row->cancelButton}) {
            if (name) {
                EXPECT_NE(button(*d, name), nullptr) << name;
            }
        }
    }
    EXPECT_GE(dialogs, 15);
}

// The preset lists: a user found Tab walking the list's 60 cells one by one (Cancel after about
// 60 presses, Shift+Tab stuck as well). Tab and Shift+Tab leave the list; the arrows move in it.
TEST_F(DialogKeysTest, TabLeavesThePresetListAndArrowsMoveInIt) {
    const struct {
        const char* mainButton;
        const char* dialog;
    } cases[] = {{"rzbStore", "fmStorePreset"}, {"rzbRecall", "fmRecallPreset"}};
    SessionTestAccess::GoOnlineWithoutHandshake(m().session()); // offline the lists stay shut
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        QDialog& d = openByClick(c.mainButton, c.dialog);
        auto* list = d.findChild<QTableWidget*>("vledPresetName");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(focusName(), "vledPresetName") << "the list has the focus on show";
        type(d, Qt::Key_Down);
        const int row = list->currentRow();
        type(d, Qt::Key_Down);
        EXPECT_GE(row, 0);
        EXPECT_EQ(list->currentRow(), row + 1) << "Down moves in the list";
        EXPECT_EQ(focusName(), "vledPresetName");

        type(d, Qt::Key_Tab);
        EXPECT_EQ(focusName(), "bnCancel") << "Tab leaves the list";
        type(d, Qt::Key_Backtab);
        EXPECT_EQ(focusName(), "vledPresetName") << "Shift+Tab comes back";
        type(d, Qt::Key_Backtab);
        EXPECT_EQ(focusName(), "bnCancel") << "Shift+Tab leaves the list too";
        EXPECT_TRUE(d.isVisible()) << "no key picked a row or cancelled";
        type(d, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    }
}

// The question and message boxes start each showing on their default button, as the
// platform's own do: after one Tab to Cancel in the exit question, the next opening had Cancel
// focused and Enter cancelled.
TEST_F(DialogKeysTest, QuestionBoxesStartEachShowingOnTheirDefaultButton) {
    m().show();
    m().close(); // the close box asks
    ASSERT_TRUE(fmExit->isVisible());
    QDialog& exitBox = activated(*fmExit);
    ASSERT_EQ(focusName(), "btnOK");
    type(exitBox, Qt::Key_Tab);
    ASSERT_EQ(focusName(), "btnCancel");
    type(exitBox, Qt::Key_Return);
    ASSERT_FALSE(fmExit->isVisible()) << "Enter on Cancel cancelled";
    ASSERT_TRUE(m().isVisible());

    m().close();
    ASSERT_TRUE(fmExit->isVisible());
    activated(*fmExit);
    EXPECT_EQ(focusName(), "btnOK") << "the second showing starts on OK";
    type(exitBox, Qt::Key_Return);
    EXPECT_EQ(m().ExitConfirmed, 1) << "Enter quits";
    EXPECT_FALSE(m().isVisible());
}

// The EQ reset question, as its window's Reset button opens it, does the same.
TEST_F(DialogKeysTest, EqResetQuestionStartsEachShowingOnOk) {
    env_->modal = RecordingEnvironment::Modal::Show;
    auto* eq = m().findChild<QWidget*>("fmPeqOut1");
    ASSERT_NE(eq, nullptr);
    eq->show();
    auto* reset = eq->findChild<BitmapButton*>("vrbEqReset");
    ASSERT_NE(reset, nullptr);
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        QTest::mouseClick(reset, Qt::LeftButton);
        auto* box = m().findChild<QDialog*>("fmPeqRst");
        ASSERT_TRUE(box && box->isVisible());
        activated(*box);
        EXPECT_EQ(focusName(), "btnOK");
        type(*box, Qt::Key_Tab);
        ASSERT_EQ(focusName(), "btnCancel");
        type(*box, Qt::Key_Return);
        ASSERT_FALSE(box->isVisible()) << "Enter on Cancel closed the box";
    }
}

// Channel Copy: Tab follows the layout, each group's lists and then its Copy button, then
// Exit. A user found InA, InB, Out1, Out2, both Copy buttons, Exit.
TEST_F(DialogKeysTest, ChannelCopyTabFollowsTheLayout) {
    QDialog& d = openByClick("rzbCopy", "fmCopy");
    const std::vector<std::string> layout = {"cbInSource",  "cbInDestination",  "bnInChCopy",
                                             "cbOutSource", "cbOutDestination", "bnOutChCopy",
                                             "bnExit"};
    ASSERT_EQ(focusName(), layout.front()) << "the first list has the focus on show";
    std::vector<std::string> forward{focusName()};
    for (std::size_t i = 1; i < layout.size(); ++i) {
        type(d, Qt::Key_Tab);
        forward.push_back(focusName());
    }
    EXPECT_EQ(forward, layout);
    type(d, Qt::Key_Tab);
    EXPECT_EQ(focusName(), layout.front()) << "Tab from Exit comes round to the first list";
    std::vector<std::string> backward;
    for (std::size_t i = 0; i < layout.size(); ++i) {
        type(d, Qt::Key_Backtab);
        backward.insert(backward.begin(), focusName());
    }
    EXPECT_EQ(backward, layout) << "Shift+Tab runs the same order back";
}

// The question boxes' text is selected and copied as every message's is: clicked, Ctrl+A,
// Ctrl+C give the plain text the box shows, in each language; Escape still cancels the box.
TEST_F(DialogKeysTest, QuestionBoxTextCopiesAsPlainText) {
    env_->modal = RecordingEnvironment::Modal::Show;
    m().show();
    auto* eq = m().findChild<QWidget*>("fmPeqOut1");
    ASSERT_NE(eq, nullptr);
    eq->show();
    auto* reset = eq->findChild<BitmapButton*>("vrbEqReset");
    ASSERT_NE(reset, nullptr);
    const struct {
        const char* box;
        const char* label;
    } boxes[] = {{"fmExit", "lbExit"}, {"fmPeqRst", "lbReset"}};
    for (const char* language : {"English", "ChineseSimplified"}) {
        choose(language);
        for (const auto& b : boxes) {
            SCOPED_TRACE(std::string(language) + " " + b.box);
            if (std::string(b.box) == "fmExit")
                m().close(); // the close box asks
            else
                QTest::mouseClick(reset, Qt::LeftButton);
            auto* box = m().findChild<QDialog*>(b.box);
            ASSERT_TRUE(box && box->isVisible());
            activated(*box);
            auto* text = box->findChild<QLabel*>(b.label);
            ASSERT_NE(text, nullptr);
            ASSERT_FALSE(text->text().isEmpty());
            QGuiApplication::clipboard()->clear();
            QTest::mouseClick(text, Qt::LeftButton, {}, text->rect().center());
            QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
            const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
            ASSERT_NE(copied, nullptr);
            EXPECT_EQ(copied->text(), text->text());
            EXPECT_EQ(copied->formats(), QStringList{"text/plain"});
            type(*box, Qt::Key_Escape);
            EXPECT_FALSE(box->isVisible()) << "Escape cancels";
        }
    }
    EXPECT_TRUE(m().isVisible());
}
