// The main window's frame as a user meets it: the menu tree it shows, its fixed border and
// its place on the screen, the dialogs' places, and the precision of its timers.
#include "tests/ui/FormsTestSupport.h"

#include "dialogs/TfmAbout.h"
#include "dialogs/TfmExit.h"
#include "dialogs/TfmNetwork.h"
#include "services/Translator.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

#include <cstdlib>
#include <string>
#include <type_traits>

namespace {

// The visible menu tree, one line per entry: menu titles flush left, their visible items
// indented, "----" for a separator and " [x]" after a ticked item.
std::vector<std::string> visibleMenuTree(QMenuBar& bar) {
    std::vector<std::string> lines;
    for (QAction* top : bar.actions()) {
        if (!top->isVisible()) continue;
        lines.push_back(top->text().toStdString());
        if (!top->menu()) continue;
        for (QAction* item : top->menu()->actions()) {
            if (!item->isVisible()) continue;
            if (item->isSeparator()) {
                lines.push_back("  ----");
                continue;
            }
            lines.push_back("  " + item->text().toStdString() + (item->isChecked() ? " [x]" : ""));
        }
    }
    return lines;
}

class MainWindowShellTest : public FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
        m().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m()));
    }

    QMenuBar& bar() { return *m().menuBar(); }

    // Opens a menu of the bar and clicks one of its items, as a user does.
    void click(const char* menu, const char* item) {
        QAction* top = m().menuItem(menu);
        ASSERT_TRUE(top && top->menu()) << menu;
        QTest::mouseClick(&bar(), Qt::LeftButton, {}, bar().actionGeometry(top).center());
        QMenu* popup = top->menu();
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 2000)) << menu;
        QAction* action = m().menuItem(item);
        const QRect place = popup->actionGeometry(action);
        ASSERT_FALSE(place.isEmpty()) << item << " is not in the open menu";
        QTest::mouseClick(popup, Qt::LeftButton, {}, place.center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }, 2000));
    }
};

} // namespace

// The window is one Translator: the editor and dialog services share it, so a window may be
// handed as either or as the Translator itself.
static_assert(std::is_convertible_v<TfmMain&, const Translator&>);

TEST_F(MainWindowShellTest, MenuTreeShowsItsItemsInOrderWithSeparatorsAndTicks) {
    const std::vector<std::string> english = {
        "File",   "  Open", "  Save",        "  ----",         "  Upload",           "  Download",
        "  ----", "  Exit", "Setting",       "  Channel Name", "  Test Tone",        "  Lock",
        "语言",   "  中文", "  English [x]", "Help",           "  RS232 Code Table", "About",
    };
    EXPECT_EQ(visibleMenuTree(bar()), english);

    click("LanguageSel", "ChineseSimplified");
    const std::vector<std::string> chinese = {
        "文件",
        "  打开PC的预设文件",
        "  保存预设文件到PC",
        "  ----",
        "  整机数据上传到PC",
        "  由PC下传整机数据",
        "  ----",
        "  取消",
        "设定",
        "  通道名称",
        "  测试音",
        "  机器锁",
        "Language",
        "  中文 [x]",
        "  English",
        "帮助",
        "  232通讯协议代码表",
        "关于",
    };
    EXPECT_EQ(visibleMenuTree(bar()), chinese);
    click("LanguageSel", "English");
    EXPECT_EQ(visibleMenuTree(bar()), english);
}

TEST_F(MainWindowShellTest, MenuItemsOpenTheirDialogs) {
    const struct {
        const char* menu;
        const char* item;
        const char* dialog;
    } cases[] = {
        {"File", "Exit", "fmExit"},
        {"Setting", "ChNameList", "fmChNameList"},
        {"Setting", "TestTone", "fmTest"},
        {"Setting", "Lock", "fmLockSetup"},
        {"Help", "Rs232Code", "fmRs232CodeEnglish"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        env_->modals.clear();
        click(c.menu, c.item);
        EXPECT_EQ(env_->modals, std::vector<QString>{c.dialog});
    }
}

TEST_F(MainWindowShellTest, FixedBorderCentredOnTheScreen) {
    const QSize size = m().size();
    EXPECT_EQ(m().minimumSize(), m().maximumSize()) << "the border does not resize";
    m().resize(size + QSize(200, 100));
    EXPECT_EQ(m().size(), size);
    m().resize(size - QSize(200, 100));
    EXPECT_EQ(m().size(), size);
    EXPECT_EQ(m().centralWidget()->size(), QSize(1094, 641));

    const QRect area = m().screen()->availableGeometry();
    EXPECT_LE(std::abs(m().frameGeometry().center().x() - area.center().x()), 2)
        << "centred across the screen";
    EXPECT_GE(m().frameGeometry().top(), area.top()) << "the title bar stays on the screen";
    // The offscreen screen (800 x 800) holds the window's height, so centring is checkable
    // in both directions; a smaller screen fails here rather than skipping the check.
    ASSERT_LE(m().frameGeometry().height(), area.height()) << "the test screen is too small";
    EXPECT_LE(std::abs(m().frameGeometry().center().y() - area.center().y()), 2)
        << "centred down the screen";

    // The exit confirmation, opened by the close box, is centred too, as is the About box.
    m().close();
    ASSERT_TRUE(QTest::qWaitFor([] { return fmExit->isVisible(); }, 2000));
    const QRect exitArea = fmExit->screen()->availableGeometry();
    EXPECT_LE((fmExit->frameGeometry().center() - exitArea.center()).manhattanLength(), 2);
    fmExit->hide();
    fmAbout->show();
    EXPECT_LE((fmAbout->frameGeometry().center() - exitArea.center()).manhattanLength(), 2);
    fmAbout->hide();
}

// Timers whose intervals are protocol timing must not drift by Qt's coarse 5 %.
TEST_F(MainWindowShellTest, ProtocolTimersArePrecise) {
    int timers = 0;
    // The main window owns every form, so this walks the scan dialog's timers too.
    QList<QTimer*> all = m().findChildren<QTimer*>();
    // The level poll, and the unlock prompt of the session's exchange.
    all += m().session().findChildren<QTimer*>();
    for (QTimer* t : all) {
        if (t->objectName().isEmpty()) continue; // Qt's own, inside its widgets
        SCOPED_TRACE(t->objectName().toStdString());
        EXPECT_EQ(t->timerType(), Qt::PreciseTimer);
        ++timers;
    }
    EXPECT_GE(timers, 20) << "the main window's and the scan dialog's timers at least";
    EXPECT_EQ(fmNetwork->findChild<QTimer*>("tmWatchDog")->timerType(), Qt::PreciseTimer);

    // Each keeps its own interval (as the test's timer scale shortens it).
    const struct {
        QObject* owner;
        const char* timer;
        int ms;
    } intervals[] = {
        {&m(), "tmMatrixDraw", 100},
        {&m(), "tmSplashOff", 10},
        {&m(), "tmStartConnect", 300},
        {&m().session(), "tmInLevelDet", 300},
        {&m(), "tmDisconnect", 300},
        {&m(), "tmLinkBroken", 300},
        {&m(), "tmComScan", 1},
        {&m().session().exchange(), "tmUnlockPrompt", 1000},
        {&m(), "tmProcessShow", 100},
        {&m(), "tmUpload", 300},
        {&m(), "tmOpenDoc", 10},
        {&m(), "tmLight", 1000},
        {&m(), "tmMatrix", 100},
        {fmNetwork, "tmRunUsbConnect", 100},
        {fmNetwork, "tmRunNetConnect", 100},
        {fmNetwork, "tmRunComConnect", 100},
        {fmNetwork, "tmWatchDog", 10000},
        {fmNetwork, "tmConnect", 100},
        {fmNetwork, "tmLinkBroken", 100},
    };
    for (const auto& c : intervals) {
        SCOPED_TRACE(c.timer);
        auto* t = c.owner->findChild<QTimer*>(c.timer, Qt::FindDirectChildrenOnly);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->interval(), Environment::get().scaleMs(c.ms)) << "designed " << c.ms << " ms";
    }
}
