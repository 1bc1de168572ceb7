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

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <map>

namespace {

QString chinese(const char* key) {
    return LanguageTable::builtIn(LanguageName::ChineseGB).translate(key);
}

// The text a main-window control shows now and whether it is on screen.
struct Shown {
    QString text;
    bool visible = false;
};

Shown shownText(TfmMain& m, const QString& control) {
    if (QAction* a = m.menuItem(control)) return {a->text(), a->isVisible()};
    if (BitmapButton* b = m.button(control)) return {b->caption(), !b->isHidden()};
    if (QLabel* l = m.label(control)) return {l->text(), !l->isHidden()};
    return {};
}

std::vector<EditorWindow*> editors() {
    return {fmGateInA,  fmGateInB,  fmCompOut1, fmCompOut2, fmCompOut3, fmCompOut4,
            fmCompOut5, fmCompOut6, fmOutDelay, fmPeqInA,   fmPeqInB,   fmPeqOut1,
            fmPeqOut2,  fmPeqOut3,  fmPeqOut4,  fmPeqOut5,  fmPeqOut6};
}

} // namespace

TEST_F(FormsFixture, ChineseRecaptionsEveryVisibleMainWindowCaption) {
    std::map<QString, QString> before;
    for (const CaptionRule& rule : MainCaptions::rules())
        before[rule.control] = shownText(m(), rule.control).text;
    choose("ChineseSimplified");
    ASSERT_EQ(m().Language, "ChineseGB");
    const MainCaptionState state{
        false, 0, [this](const QString& b) { return m().button(b) && m().button(b)->isDown(); }};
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
    EXPECT_GE(checked, 15) << "menus and buttons at least";
    EXPECT_EQ(m().menuItem("LanguageSel")->text(), "Language")
        << "the language menu is titled in the other language";
}

TEST_F(FormsFixture, ChineseRecaptionsEveryEditorAtOnce) {
    std::map<QString, QString> before;
    for (EditorWindow* e : editors())
        before[e->objectName()] = e->windowTitle();
    choose("ChineseSimplified");
    const struct {
        EditorWindow* window;
        QString title;
    } cases[] = {
        {fmPeqInA, chinese("SID_IN_PEQ") + " : InA"},
        {fmPeqInB, chinese("SID_IN_PEQ") + " : InB"},
        {fmPeqOut1, chinese("SID_OUT_PEQ") + " : Out1"},
        {fmPeqOut6, chinese("SID_OUT_PEQ") + " : Out6"},
        {fmGateInA, chinese("SID_GATE") + " : InA"},
        {fmGateInB, chinese("SID_GATE") + " : InB"},
        {fmCompOut1, chinese("SID_COMP") + " : Out1"},
        {fmCompOut4, chinese("SID_COMP") + " : Out4"},
        {fmOutDelay, chinese("SID_OUT_DELAY")},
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

    choose("English");
    for (EditorWindow* e : editors()) {
        SCOPED_TRACE(e->objectName().toStdString());
        // The EQ windows start with their layout captions; a switch gives the translated one.
        if (e->objectName().startsWith("fmPeq")) continue;
        EXPECT_EQ(e->windowTitle(), before[e->objectName()]) << "English again";
    }
    EXPECT_EQ(before["fmPeqOut1"], "Parametric EQ & Crossover: Out1");
    EXPECT_EQ(fmPeqOut1->windowTitle(), "Parametric EQ & Crossover : Out1");
    EXPECT_EQ(fmPeqOut3->windowTitle(), "Parametric EQ & Crossover : Out3");
    EXPECT_EQ(fmPeqInA->windowTitle(), "Parametric EQ & Highpass/Lowpass Filter : InA");
    EXPECT_EQ(fmCompOut2->windowTitle(), "Compressor : Out2");
    EXPECT_EQ(fmGateInB->windowTitle(), "Noise Gate : InB");
}

// A window shown after a language switch shows the new language, also when it was
// re-captioned while it did not exist or the switch reached it some other way.
TEST_F(FormsFixture, AnEditorCaptionsItselfWhenShown) {
    m().Language = LanguageName::ChineseGB; // set without re-captioning anything
    fmCompOut3->Show();
    EXPECT_EQ(fmCompOut3->windowTitle(), chinese("SID_COMP") + " : Out3");
    EXPECT_TRUE(fmCompOut3->isVisible());
    EXPECT_FALSE(fmCompOut3->isModal());
}

// The Chinese texts have glyphs: a font for Simplified Chinese is installed and holds every
// character of the main window's Chinese captions.
TEST_F(FormsFixture, ChineseTextsHaveGlyphs) {
    const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    ASSERT_FALSE(families.isEmpty()) << "no font for Simplified Chinese";
    choose("ChineseSimplified");
    bool anyCovered = false;
    for (const QString& family : families) {
        const QFontMetrics fm{QFont(family)};
        bool covered = true;
        for (const CaptionRule& rule : MainCaptions::rules())
            for (const QChar c : shownText(m(), rule.control).text)
                if (c.unicode() > 0x2E80 && !fm.inFontUcs4(c.unicode())) covered = false;
        anyCovered = anyCovered || covered;
    }
    EXPECT_TRUE(anyCovered);
}

TEST_F(FormsFixture, MissingKeysNeverBreakAnything) {
    const QString heading = "//---------------------- Menu ------------------------";
    for (const char* language : {"English", "ChineseGB", "ChineseTraditional", ""}) {
        SCOPED_TRACE(language);
        m().Language = language;
        EXPECT_EQ(m().Translate("SID_NO_SUCH_KEY"), heading);
        EXPECT_EQ(m().Translate(""), heading);
        m().ApplyLanguage();
        EXPECT_FALSE(m().menuItem("File")->text().isEmpty());
    }
    EditorWindow odd("fmOdd", QSize(100, 80), "SID_NOT_IN_ANY_TABLE", " : X", {}, nullptr);
    odd.ApplyLanguage();
    EXPECT_EQ(odd.windowTitle(), heading + " : X");
}

TEST_F(FormsFixture, Rs232CodeShowsTheEnglishWindowOnlyForExactlyEnglish) {
    const struct {
        const char* language;
        const char* window;
    } cases[] = {
        {"English", "fmRs232CodeEnglish"}, {"ChineseGB", "fmRs232Code"}, {"english", "fmRs232Code"},
        {"English ", "fmRs232Code"},       {"", "fmRs232Code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        env_->modals.clear();
        m().Language = c.language;
        m().menuItem("Rs232Code")->trigger();
        ASSERT_EQ(env_->modals.size(), 1u);
        EXPECT_EQ(env_->modals.front(), c.window);
    }
}

TEST_F(FormsFixture, ChoosingTheTickedLanguageChangesNothing) {
    fmPeqInA->setWindowTitle("marker");
    choose("English");
    EXPECT_EQ(fmPeqInA->windowTitle(), "marker") << "nothing is re-captioned";
    EXPECT_TRUE(m().menuItem("English")->isChecked());
    EXPECT_FALSE(m().menuItem("ChineseSimplified")->isChecked());
}
