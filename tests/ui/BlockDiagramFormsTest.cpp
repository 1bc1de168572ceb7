// The block diagram on the main window with every form built as at start-up: the blocks
// open their windows or jump to their strip, the name labels open the channel-name dialog
// and show the model's names, and the captions follow the language.
#include "tests/ui/FormsTestSupport.h"
#include "tests/unit/editors/eq/EqWindowControls.h"

#include "app/BlockDiagram.h"
#include "app/MainCaptions.h"
#include "app/StripPicture.h"
#include "device/LUnitControl.h"
#include "dialogs/TfmChannelName.h"
#include "display/PlotTypes.h"
#include "display/ResponseConstants.h"
#include "platform/BitmapButton.h"
#include "platform/TrackBar.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

class BlockDiagramFormsTest : public FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
        m().show();
        QCoreApplication::processEvents();
        hideEditors();
    }
    void clickLabel(const QString& name) {
        QLabel* l = m().label(name);
        ASSERT_NE(l, nullptr) << name.toStdString();
        ASSERT_TRUE(l->isVisible()) << name.toStdString();
        QTest::mouseClick(l, Qt::LeftButton);
    }
    // objectNames of the visible top-level windows other than the main window.
    QStringList shownWindows() {
        QStringList out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != main_.get() && w->isVisible()) out << w->objectName();
        for (QWidget* w : m().findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isWindow() && w->isVisible()) out << w->objectName();
        out.removeDuplicates();
        return out;
    }
    void hideEditors() {
        for (QWidget* w : m().findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isWindow()) w->hide();
    }
    StripPicture* picture(const QString& name) { return m().findChild<StripPicture*>(name); }
    bool isLit(int ch) {
        return picture(BlockDiagram::stripPicture(ch))->picture().cacheKey() ==
               picture(BlockDiagram::litPicture(ch))->picture().cacheKey();
    }
    bool isNormal(int ch) {
        return picture(BlockDiagram::stripPicture(ch))->picture().cacheKey() ==
               picture(BlockDiagram::normalPicture(ch))->picture().cacheKey();
    }
};

} // namespace

TEST_F(BlockDiagramFormsTest, EachBlockOpensItsWindow) {
    const struct {
        const char* label;
        const char* window;
    } cases[] = {
        {"lbMatrixMuteInA", "fmGateInA"},    {"lbMatrixMuteInB", "fmGateInB"},
        {"lbMatrixHpLpInA", "fmPeqInA"},     {"lbMatrixPeqInA", "fmPeqInA"},
        {"lbMatrixPhaseInB", "fmPeqInB"},    {"lbMatrixHpLpInB", "fmPeqInB"},
        {"lbMatrixXoverOut1", "fmPeqOut1"},  {"lbMatrixPeqOut2", "fmPeqOut2"},
        {"lbMatrixXoverOut3", "fmPeqOut3"},  {"lbMatrixPeqOut4", "fmPeqOut4"},
        {"lbMatrixPeqOut5", "fmPeqOut5"},    {"lbMatrixXoverOut6", "fmPeqOut6"},
        {"lbMatrixCompOut1", "fmCompOut1"},  {"lbMatrixCompOut4", "fmCompOut4"},
        {"lbMatrixCompOut6", "fmCompOut6"},  {"lbMatrixDelayOut1", "fmOutDelay"},
        {"lbMatrixDelayOut6", "fmOutDelay"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        hideEditors();
        clickLabel(c.label);
        EXPECT_EQ(shownWindows(), QStringList{c.window});
        EXPECT_TRUE(env_->modals.empty());
        EXPECT_FALSE(m().tmLight->isActive());
    }
}

// A user minimised an editor and clicked its block again: it stayed minimised (without a
// task bar, lost until a restart). The block brings it back at normal size, on top, active.
TEST_F(BlockDiagramFormsTest, AMinimisedEditorComesBackOnItsBlock) {
    const struct {
        const char* label;
        const char* window;
    } cases[] = {
        {"lbMatrixMuteInB", "fmGateInB"},    {"lbMatrixPeqOut2", "fmPeqOut2"},
        {"lbMatrixXoverOut3", "fmPeqOut3"},  {"lbMatrixCompOut4", "fmCompOut4"},
        {"lbMatrixDelayOut5", "fmOutDelay"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        hideEditors();
        clickLabel(c.label);
        auto* window = m().findChild<QWidget*>(c.window);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->showMinimized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMinimized(); }));
        m().activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == main_.get(); }));

        clickLabel(c.label);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isMinimized(); }))
            << "the window stayed minimised";
        EXPECT_EQ(window->windowState(), Qt::WindowNoState);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }))
            << "the window came back inactive";
    }
}

// Each EQ window opened from the block diagram draws its sum curve in its channel's colour
// (Out1, Out2 and Out4 have one of their own, the other windows' sum is purple), though a
// window computes its plot only when it is first shown.
TEST_F(BlockDiagramFormsTest, EachEqWindowShowsItsSumCurveInItsColour) {
    const struct {
        const char* label;
        const char* window;
        std::size_t colour; // index into CurveColors
    } cases[] = {
        {"lbMatrixPeqInA", "fmPeqInA", 0},   {"lbMatrixPeqInB", "fmPeqInB", 0},
        {"lbMatrixPeqOut1", "fmPeqOut1", 2}, {"lbMatrixPeqOut2", "fmPeqOut2", 3},
        {"lbMatrixPeqOut3", "fmPeqOut3", 0}, {"lbMatrixPeqOut4", "fmPeqOut4", 5},
        {"lbMatrixPeqOut5", "fmPeqOut5", 0}, {"lbMatrixPeqOut6", "fmPeqOut6", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        hideEditors();
        clickLabel(c.label);
        auto* window = m().findChild<QWidget*>(c.window);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(waitCurvesDrawn(*window));
        auto* plot = window->findChild<QWidget*>("fftDraw");
        ASSERT_NE(plot, nullptr);
        // The flat sum runs across the whole plot and outnumbers any marker of the same
        // colour: the curve colour with the most pixels is the sum's.
        const QImage shown = plot->grab().toImage().convertToFormat(QImage::Format_RGB32);
        std::vector<QRgb> colours;
        for (ColorBgr c : CurveColors)
            colours.push_back(toQColor(c).rgb());
        std::vector<int> pixels(colours.size(), 0);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                for (std::size_t k = 0; k < colours.size(); ++k)
                    if (shown.pixel(x, y) == colours[k]) ++pixels[k];
        const auto most = std::max_element(pixels.begin(), pixels.end()) - pixels.begin();
        EXPECT_EQ(most, static_cast<std::ptrdiff_t>(c.colour));
        EXPECT_GT(pixels[c.colour], 300);
    }
}

TEST_F(BlockDiagramFormsTest, MatrixCaptionAndRowsOutsideLabelsDoNothing) {
    clickLabel("lbMatrix");
    QTest::mouseClick(m().findChild<QWidget*>("plMatrixOut2"), Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseClick(m().findChild<QWidget*>("plMatrixInA"), Qt::LeftButton, {}, QPoint(70, 2));
    QTest::mouseClick(m().findChild<QWidget*>("spMatrix"), Qt::LeftButton, {}, QPoint(50, 5));
    EXPECT_TRUE(shownWindows().isEmpty());
    EXPECT_TRUE(env_->modals.empty());
    EXPECT_FALSE(m().tmLight->isActive());
}

TEST_F(BlockDiagramFormsTest, StripJumpLightsTheStripAndFocusesItsFader) {
    const struct {
        const char* label;
        int ch;
    } cases[] = {
        {"lbMatrixGainInA", 0},  {"lbMatrixGainInB", 1},   {"lbMatrixDelayInB", 1},
        {"lbMatrixGainOut1", 2}, {"lbMatrixPhaseOut3", 4}, {"lbMatrixMuteOut3", 4},
        {"lbMatrixGainOut3", 4}, {"lbMatrixMuteOut6", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        m().button("rzbStore")->setFocus(); // the focus starts elsewhere
        clickLabel(c.label);
        EXPECT_EQ(m().LitChannel, c.ch);
        EXPECT_TRUE(m().tmLight->isActive());
        EXPECT_TRUE(isLit(c.ch));
        for (int other = 0; other < 8; ++other)
            if (other != c.ch) {
                EXPECT_TRUE(isNormal(other)) << other;
            }
        EXPECT_EQ(m().focusWidget(), m().gainFader(c.ch));
        EXPECT_TRUE(shownWindows().isEmpty());
        m().tmLightTimer(); // what the timer does when it fires
        EXPECT_FALSE(m().tmLight->isActive());
        EXPECT_TRUE(isNormal(c.ch));
    }
}

// A second jump before the timer fires does not restart it, and the restore puts back every
// strip still lit, not only the latest one.
TEST_F(BlockDiagramFormsTest, RestoreAfterTwoJumpsPutsBackEveryStrip) {
    clickLabel("lbMatrixGainInA");
    clickLabel("lbMatrixMuteOut2");
    EXPECT_TRUE(isLit(0));
    EXPECT_TRUE(isLit(3));
    EXPECT_EQ(m().LitChannel, 3);
    EXPECT_EQ(m().focusWidget(), m().gainFader(3));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m().tmLight->isActive(); }, 5000));
    EXPECT_TRUE(isNormal(0));
    EXPECT_TRUE(isNormal(3));
}

TEST_F(BlockDiagramFormsTest, NameLabelOpensTheDialogWithTheLabelsCaption) {
    const struct {
        const char* label;
        int ch;
    } cases[] = {{"lbMatrixChNameInA", 0},
                 {"lbMatrixChNameInB", 1},
                 {"lbMatrixChNameOut3", 4},
                 {"lbMatrixChNameOut6", 7}};
    const std::uint8_t stored[8] = {'M', 'o', 'd', 'e', 'l', 0, 0, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        m().model().SetChannelName(c.ch, stored);
        m().label(c.label)->setText(QString::fromUtf8("Shown") +
                                    QString::number(c.ch)); // not the model's bytes
        fmChannelName->edName->clear();
        env_->modals.clear();
        clickLabel(c.label);
        EXPECT_EQ(env_->modals, std::vector<QString>{"fmChannelName"});
        EXPECT_EQ(fmChannelName->Channel, c.ch);
        EXPECT_EQ(fmChannelName->edName->text(), QString("Shown") + QString::number(c.ch));
    }
}

TEST_F(BlockDiagramFormsTest, NamesFollowTheModelOnRefresh) {
    const struct {
        int ch;
        std::vector<std::uint8_t> bytes;
        QString shown;
    } cases[] = {
        {0, {'K', 'i', 'c', 'k', 0, 0, 0, 0}, "Kick"},
        {1, {'S', 'u', 'b', 'w', 'o', 'o', 'f', 'L'}, "SubwoofL"},
        {3, {0xD6, 0xD0, 0xCE, 0xC4, 0, 0, 0, 0}, QString::fromUtf8("中文")},
        {7, {0, 0, 0, 0, 0, 0, 0, 0}, ""},
    };
    for (const auto& c : cases)
        m().model().SetChannelName(c.ch, c.bytes);
    m().RefreshAll(m().model());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ch);
        EXPECT_EQ(m().label(BlockDiagram::nameLabel(c.ch))->text(), c.shown);
    }
}

TEST_F(BlockDiagramFormsTest, SetChannelNameShowsAndStoresPaddedBytes) {
    const std::uint8_t shortName[3] = {'V', 'o', 'x'};
    m().SetChannelName(5, shortName);
    EXPECT_EQ(m().label("lbMatrixChNameOut4")->text(), "Vox");
    const std::uint8_t* p = m().GetChannelName(5);
    EXPECT_EQ(std::vector<std::uint8_t>(p, p + 8),
              (std::vector<std::uint8_t>{'V', 'o', 'x', 0, 0, 0, 0, 0}));
    const std::uint8_t full[8] = {'L', 'e', 'f', 't', 'T', 'o', 'p', 'X'};
    m().SetChannelName(0, full);
    EXPECT_EQ(m().label("lbMatrixChNameInA")->text(), "LeftTopX");
    EXPECT_EQ(m().GetChannelName(0), m().model().GetChannelName(0));
}

// Every control the language switch captions exists on the window, and the diagram's
// labels take the texts of the current language.
TEST_F(BlockDiagramFormsTest, CaptionsFollowTheLanguage) {
    for (const CaptionRule& rule : MainCaptions::rules()) {
        SCOPED_TRACE(rule.control.toStdString());
        EXPECT_TRUE(m().menuItem(rule.control) || m().button(rule.control) ||
                    m().label(rule.control));
    }
    const struct {
        const char* label;
        const char* key;
        const char* english;
    } cases[] = {
        {"lbMatrix", "SID_BD_MATRIX", "MATRIX"},
        {"lbMatrixGainInA", "SID_BD_GAIN", "GAIN"},
        {"lbMatrixMuteInB", "SID_BD_GATE", "GATE"},
        {"lbMatrixHpLpInA", "SID_BD_HPF", "HP"},
        {"lbMatrixPeqInB", "SID_BD_LPF", "LP"},
        {"lbMatrixPhaseInA", "SID_BD_PEQ", "PEQ"},
        {"lbMatrixDelayInB", "SID_BD_PHASE", nullptr},
        {"lbMatrixXoverOut1", "SID_BD_XOVER", "XOVER"},
        {"lbMatrixCompOut2", "SID_BD_COMP", "COMP"},
        {"lbMatrixDelayOut5", "SID_BD_DELAY", "DELAY"},
        {"lbMatrixMuteOut6", "SID_BD_MUTE", "MUTE"},
    };
    for (const char* language : {"ChineseSimplified", "English"}) {
        SCOPED_TRACE(language);
        choose(language);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.label);
            EXPECT_EQ(m().label(c.label)->text(), m().Translate(c.key));
            if (c.english && QString(language) == "English") {
                EXPECT_EQ(m().label(c.label)->text(), c.english);
            }
        }
    }
    choose("ChineseSimplified");
    EXPECT_NE(m().label("lbMatrixGainOut1")->text(), "GAIN");
}

// The lit picture shows on screen behind the strip's controls, and the restore takes it away.
// The lit window is saved to <build>/screens for a look by eye.
TEST_F(BlockDiagramFormsTest, LitStripShowsOnScreen) {
    QWidget* strip = m().findChild<QWidget*>("rzgGainOut2");
    ASSERT_NE(strip, nullptr);
    const QPoint empty(strip->width() - 12,
                       strip->height() / 2 + 40); // right of the buttons, above the edit
    const QRgb normal = m().grab().toImage().pixel(strip->mapTo(&m(), empty));
    clickLabel("lbMatrixGainOut2");
    const QImage litShot = m().grab().toImage();
    EXPECT_NE(litShot.pixel(strip->mapTo(&m(), empty)), normal);
    const QString dir = QCoreApplication::applicationDirPath() + "/screens";
    QDir().mkpath(dir);
    EXPECT_TRUE(litShot.save(dir + "/fmMain-lit-Out2.png"));
    m().tmLightTimer();
    EXPECT_EQ(m().grab().toImage().pixel(strip->mapTo(&m(), empty)), normal);
}
