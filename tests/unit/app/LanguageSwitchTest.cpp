// The language menu re-captions the main window and every editor at once; a text missing
// from a table never breaks anything; the RS-232 help follows the exact language value.
#include "tests/ui/FormsTestSupport.h"

#include "app/LanguageTable.h"
#include "app/MainCaptions.h"
#include "editors/EditorWindow.h"
#include "editors/dynamics/CompWindow.h"
#include "editors/dynamics/GateWindow.h"
#include "editors/dynamics/TfmInDelay.h"
#include "editors/dynamics/TfmMatrix.h"
#include "editors/dynamics/TfmOutDelay.h"
#include "editors/eq/EqWindow.h"
#include "platform/BitmapButton.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <map>

namespace {

// The text a main-window control shows now and whether it is on screen.
struct Shown {
    // The caption as displayed; it is empty when no control of that name is found.
    QString text;
    bool visible = false;
};

// Looks the name up as a menu action, then as a bitmap button, then as a label, and takes the
// first hit. Widgets use !isHidden() rather than isVisible(), so a control counts as shown whether
// or not its window is on screen.
Shown shownText(TfmMain& m, const QString& control) {
    if (QAction* a = m.menuItem(control)) return {a->text(), a->isVisible()};
    if (BitmapButton* b = m.button(control)) return {b->caption(), !b->isHidden()};
    if (QLabel* l = m.label(control)) return {l->text(), !l->isHidden()};
    // An unknown name gives empty text and not visible, so the caption loop below skips it.
    return {};
}

// The seventeen editors whose titles get translated. fmMatrix and fmInDelay are left out because
// their captions stay fixed.
std::vector<EditorWindow*> editors() {
    return {fmGateInA,  fmGateInB,  fmCompOut1, fmCompOut2, fmCompOut3, fmCompOut4,
            fmCompOut5, fmCompOut6, fmOutDelay, fmPeqInA,   fmPeqInB,   fmPeqOut1,
            fmPeqOut2,  fmPeqOut3,  fmPeqOut4,  fmPeqOut5,  fmPeqOut6};
}

// The forms as at start-up, in the language the user chooses.
class LanguageSwitchTest : public FormsFixture {};
} // namespace

TEST_F(LanguageSwitchTest, ChineseRecaptionsEveryVisibleMainWindowCaption) {
    // English captions are recorded first so that each translated caption can be shown to have
    // changed.
    std::map<QString, QString> before;
    for (const CaptionRule& rule : MainCaptions::rules())
        before[rule.control] = shownText(m(), rule.control).text;
    choose("ChineseSimplified");
    // The menu item is named ChineseSimplified, but the language value it stores is ChineseGB.
    ASSERT_EQ(m().Language, "ChineseGB");
    // The last member reports whether a named button is held down, read from the live window, so
    // textFor picks the same case the window itself did.
    const MainCaptionState state{
        false, 0, [this](const QString& b) { return m().button(b) && m().button(b)->isDown(); }};
    // The texts the Chinese table gives, written out, so that a wrong key cannot pass.
    const struct {
        const char* control;
        const char* text;
    } literal[] = {
        {"File", "文件"},
        {"Open", "打开PC的预设文件"},
        {"Save", "保存预设文件到PC"},
        {"Upload", "整机数据上传到PC"},
        {"Download", "由PC下传整机数据"},
        {"FactoryDefault", "机器恢复出厂设置"},
        {"Exit", "取消"},
        {"Setting", "设定"},
        {"SettingID", "设定 ID"},
        {"NetworkSetup", "IP设定"},
        {"ChNameList", "通道名称"},
        {"TestTone", "测试音"},
        {"Lock", "机器锁"},
        {"Help", "帮助"},
        {"Rs232Code", "232通讯协议代码表"},
        {"BlockDiagram", "信号流程"},
        {"ConnectHelp", "连机步骤说明"},
        {"About", "关于"},
        {"Connected", "连接机器"},
        {"rzbLink", "链结"},
        {"rzbCopy", "复制"},
        {"rzbStore", "保存"},
        {"rzbRecall", "调用"},
        {"rzbMenuLink", "未连机"},
        {"lbPstNum", "预设 : F00"},
        {"lbShowMuteInA", "静音"},
        {"lbShowMuteOut6", "静音"},
        {"lbShowPhaseOut3", "正相"},
        {"lbMatrix", "矩阵混音"},
    };
    for (const auto& c : literal) {
        SCOPED_TRACE(c.control);
        EXPECT_EQ(shownText(m(), c.control).text, QString::fromUtf8(c.text));
    }
    // Every shown caption must equal what textFor computes from the Chinese table. Only captions
    // whose English and Chinese texts differ are also required to have changed from before.
    int checked = 0;
    for (const CaptionRule& rule : MainCaptions::rules()) {
        const Shown now = shownText(m(), rule.control);
        if (!now.visible) continue;
        SCOPED_TRACE(rule.control.toStdString());
        const QString expected = MainCaptions::textFor(rule, state, [](const QString& k) {
            return LanguageTable::builtIn(LanguageName::ChineseGB).translate(k);
        });
        EXPECT_EQ(now.text, expected);
        const QString englishText = MainCaptions::textFor(rule, state, [](const QString& k) {
            return LanguageTable::builtIn(LanguageName::English).translate(k);
        });
        if (englishText != expected) {
            EXPECT_NE(now.text, before[rule.control]) << "the caption changed";
        }
        ++checked;
    }
    // A floor on how many captions were compared, so a run where nearly every control counted as
    // hidden still fails.
    EXPECT_GE(checked, 15) << "menus and buttons at least";
    // SID_LANGUAGE is swapped between the tables: the Chinese table gives the English word, and
    // the English table gives the Chinese one.
    EXPECT_EQ(m().menuItem("LanguageSel")->text(), "Language")
        << "the language menu is titled in the other language";
}

TEST_F(LanguageSwitchTest, ChineseRecaptionsEveryEditorAtOnce) {
    std::map<QString, QString> before;
    // Titles are recorded before the switch, keyed by object name.
    for (EditorWindow* e : editors())
        before[e->objectName()] = e->windowTitle();
    choose("ChineseSimplified");
    // Samples of each title kind; the output delay window gets a translated title with no channel
    // suffix.
    const struct {
        EditorWindow* window;
        QString title;
    } cases[] = {
        {fmPeqInA, QString::fromUtf8("均衡器 & 高低切 : InA")},
        {fmPeqInB, QString::fromUtf8("均衡器 & 高低切 : InB")},
        {fmPeqOut1, QString::fromUtf8("均衡器 & 分频器 : Out1")},
        {fmPeqOut6, QString::fromUtf8("均衡器 & 分频器 : Out6")},
        {fmGateInA, QString::fromUtf8("噪声门 : InA")},
        {fmGateInB, QString::fromUtf8("噪声门 : InB")},
        {fmCompOut1, QString::fromUtf8("压缩器 : Out1")},
        {fmCompOut4, QString::fromUtf8("压缩器 : Out4")},
        {fmOutDelay, QString::fromUtf8("输出延迟")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window->objectName().toStdString());
        EXPECT_EQ(c.window->windowTitle(), c.title);
        EXPECT_FALSE(c.window->isVisible()) << "re-captioning shows nothing";
    }
    for (EditorWindow* e : editors()) {
        SCOPED_TRACE(e->objectName().toStdString());
        EXPECT_NE(e->windowTitle(), before[e->objectName()]);
    }
    // Fixed captions are not translated.
    EXPECT_EQ(fmMatrix->windowTitle(), "Matrix");
    EXPECT_EQ(fmInDelay->windowTitle(), "Input Delay");

    // Back in English, every title other than the EQ windows' must return exactly to its start-up
    // text.
    choose("English");
    for (EditorWindow* e : editors()) {
        SCOPED_TRACE(e->objectName().toStdString());
        // The EQ windows start with their layout captions; a switch gives the translated one.
        if (e->objectName().startsWith("fmPeq")) continue;
        EXPECT_EQ(e->windowTitle(), before[e->objectName()]) << "English again";
    }
    // The EQ windows start with a layout title that has no blank before the colon. After a switch
    // they carry the translated form, which has one.
    EXPECT_EQ(before["fmPeqOut1"], "Parametric EQ & Crossover: Out1");
    EXPECT_EQ(fmPeqOut1->windowTitle(), "Parametric EQ & Crossover : Out1");
    EXPECT_EQ(fmPeqOut3->windowTitle(), "Parametric EQ & Crossover : Out3");
    EXPECT_EQ(fmPeqInA->windowTitle(), "Parametric EQ & Highpass/Lowpass Filter : InA");
    EXPECT_EQ(fmCompOut2->windowTitle(), "Compressor : Out2");
    EXPECT_EQ(fmGateInB->windowTitle(), "Noise Gate : InB");
}

// A window shown after a language switch shows the new language, also when it was
// re-captioned while it did not exist or the switch reached it some other way.
TEST_F(LanguageSwitchTest, AnEditorCaptionsItselfWhenShown) {
    // The language value is changed without ApplyLanguage, so only Show() can bring in the Chinese
    // title.
    m().Language = LanguageName::ChineseGB; // set without re-captioning anything
    fmCompOut3->Show();
    EXPECT_EQ(fmCompOut3->windowTitle(), QString::fromUtf8("压缩器 : Out3"));
    EXPECT_TRUE(fmCompOut3->isVisible());
    // Show() opens the editor without making it modal.
    EXPECT_FALSE(fmCompOut3->isModal());
}

// The Chinese texts have glyphs: a font for Simplified Chinese is installed and holds every
// character of the main window's Chinese captions.
TEST_F(LanguageSwitchTest, ChineseTextsHaveGlyphs) {
    // Font families that declare Simplified Chinese support; without any of them the glyph check
    // cannot run.
    const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    ASSERT_FALSE(families.isEmpty()) << "no font for Simplified Chinese";
    choose("ChineseSimplified");
    bool anyCovered = false;
    for (const QString& family : families) {
        // Each family is judged on its own and passes only if it holds every checked character of
        // every main-window caption.
        const QFontMetrics fm{QFont(family)};
        bool covered = true;
        for (const CaptionRule& rule : MainCaptions::rules())
            for (const QChar c : shownText(m(), rule.control).text)
                if (c.unicode() > 0x2E80 && !fm.inFontUcs4(c.unicode())) covered = false;
        anyCovered = anyCovered || covered;
    }
    EXPECT_TRUE(anyCovered);
}

TEST_F(LanguageSwitchTest, MissingKeysNeverBreakAnything) {
    const QString heading = "//---------------------- Menu ------------------------";
    // The empty string is tried as a language value too. Every value must give the same
    // missing-key answer: the heading line.
    for (const char* language : {"English", "ChineseGB", "ChineseTraditional", ""}) {
        SCOPED_TRACE(language);
        m().Language = language;
        EXPECT_EQ(m().Translate("SID_NO_SUCH_KEY"), heading);
        EXPECT_EQ(m().Translate(""), heading);
        // ApplyLanguage must still leave real captions, shown here by the File menu title not
        // being empty.
        m().ApplyLanguage();
        EXPECT_FALSE(m().menuItem("File")->text().isEmpty());
    }
    // An editor built with a key that no table holds gets the heading line as its title, with its
    // suffix appended unchanged.
    EditorWindow odd("fmOdd", QSize(100, 80), "SID_NOT_IN_ANY_TABLE", " : X", {}, m().model(), m(),
                     nullptr);
    odd.ApplyLanguage();
    EXPECT_EQ(odd.windowTitle(), heading + " : X");
}

TEST_F(LanguageSwitchTest, Rs232CodeShowsTheEnglishWindowOnlyForExactlyEnglish) {
    const struct {
        const char* language;
        const char* window;
    } cases[] = {
        {"English", "fmRs232CodeEnglish"}, {"ChineseGB", "fmRs232Code"}, {"english", "fmRs232Code"},
        {"English ", "fmRs232Code"},       {"", "fmRs232Code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // env_->modals collects the names of the modal windows opened. It is cleared for each
        // case, so each trigger must open exactly one.
        env_->modals.clear();
        // The comparison is exact: lower case or a trailing blank gives the other window.
        m().Language = c.language;
        m().menuItem("Rs232Code")->trigger();
        ASSERT_EQ(env_->modals.size(), 1u);
        EXPECT_EQ(env_->modals.front(), c.window);
    }
}

TEST_F(LanguageSwitchTest, ChoosingTheTickedLanguageChangesNothing) {
    // A marker title reveals any re-captioning. The fixture already has English ticked, so
    // choosing it again must leave the marker alone.
    fmPeqInA->setWindowTitle("marker");
    choose("English");
    EXPECT_EQ(fmPeqInA->windowTitle(), "marker") << "nothing is re-captioned";
    EXPECT_TRUE(m().menuItem("English")->isChecked());
    EXPECT_FALSE(m().menuItem("ChineseSimplified")->isChecked());
}

// File > Open shows Qt's file dialog with Qt's own texts in the program's language (Chinese
// too), in the home folder rather than the working folder, with the preset filter.
TEST_F(LanguageSwitchTest, FileDialogSpeaksTheLanguageAndStartsAtHome) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // HOME is pointed at an empty temporary folder and set back after both dialogs, so the start
    // folder can be told apart from the working folder.
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    // The watcher below acts only on a QFileDialog, so the fixture is asked for real file dialogs.
    env_->realFileDialogs = true;

    struct Seen {
        QString folder;
        QStringList filters;
        QString cancel;
    };
    auto openFileDialog = [this] {
        Seen seen;
        QTimer watcher; // the dialog is modal: looked at and cancelled from its own loop
        watcher.setInterval(10);
        // Polls every 10 ms. Once the active modal widget is a QFileDialog, it stops, reads the
        // folder, the filters and the Cancel text, then rejects the dialog, which ends the
        // dialog's loop.
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            watcher.stop();
            seen.folder = dialog->directory().absolutePath();
            seen.filters = dialog->nameFilters();
            if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
                if (auto* cancel = buttons->button(QDialogButtonBox::Cancel))
                    seen.cancel = cancel->text();
            dialog->reject();
        });
        watcher.start();
        // trigger() returns only after the dialog is rejected, so seen is filled in when it is
        // returned.
        m().menuItem("Open")->trigger();
        return seen;
    };

    choose("ChineseSimplified");
    const Seen chinese = openFileDialog();
    choose("English");
    const Seen english = openFileDialog();
    // HOME is set back before any expectation is checked.
    qputenv("HOME", oldHome);

    EXPECT_EQ(chinese.folder, QDir(home.path()).absolutePath());
    EXPECT_EQ(chinese.filters, QStringList{"*.prs (*.prs)"});
    // The English Cancel text is compared too, so the Chinese text is shown to follow the switch.
    EXPECT_EQ(english.cancel, "Cancel");
    EXPECT_EQ(chinese.cancel, QString::fromUtf8("取消")) << "Qt's texts in Chinese";
    // The Chinese dialog was cancelled, so the second dialog still starts in the home folder.
    EXPECT_EQ(english.folder, QDir(home.path()).absolutePath()) << "nothing chosen yet";
}
