// Renders every form, in each language, to <build>/screens/<form>-<language>.png with its
// caption drawn above it, for a look by eye.
#include "tests/ui/FormsTestSupport.h"
#include "tests/ui/RenderMeasures.h"
#include "tests/unit/editors/eq/EqWindowControls.h"

#include "app/BlockDiagram.h"
#include "device/LUnitControl.h"
#include "dialogs/TfmLockPassWord.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>

namespace {

using namespace RenderMeasures;

constexpr int TitleHeight = 24; // px, the drawn caption strip

// The window's client area under a strip with its caption.
QImage framedShot(QWidget& w) {
    const QPixmap client = w.grab();
    QImage image(client.width(), client.height() + TitleHeight, QImage::Format_RGB32);
    image.fill(QColor(40, 40, 48));
    QPainter p(&image);
    QFont f("Liberation Sans");
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(8, 0, image.width() - 16, TitleHeight), Qt::AlignVCenter | Qt::AlignLeft,
               w.windowTitle());
    p.drawPixmap(0, TitleHeight, client);
    return image;
}

// Whether the image shows more than one colour.
bool hasContent(const QImage& image) {
    const QRgb first = image.pixel(0, image.height() - 1);
    for (int y = TitleHeight; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first) return true;
    return false;
}

// The forms as at start-up, rendered.
class RenderFormsTest : public FormsFixture {};
} // namespace

// The message boxes the dialogs raise, as the user sees them: the standard dark text on the
// box's light face, though the dialog that raises it (the panel-lock prompt) has white labels.
TEST_F(RenderFormsTest, RenderMessageBoxesRaisedFromDialogs) {
    const QString dir = QCoreApplication::applicationDirPath() + "/screens";
    ASSERT_TRUE(QDir().mkpath(dir));
    env_->realMessageBoxes = true;
    TfmLockPassWord& prompt = *fmLockPassWord;
    const struct {
        const char* file;
        const char* code; // typed before OK
        const char* text;
    } cases[] = {
        {"msgbox-password-error", "12", "Password Error!!"},  // too short: refused at once
        {"msgbox-check-time-out", "3719", "Check Time Out!"}, // no verdict comes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        prompt.show();
        prompt.edName->clear();
        QTest::keyClicks(prompt.edName, c.code);

        QString seen;
        double ratio = 0.0;
        int titleRoom = 0; // px the box is wider than its title
        QTimer watcher;    // the box is modal: it is looked at and closed from its own loop
        watcher.setInterval(10);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            watcher.stop();
            seen = box->text();
            QFont titleFont = box->font();
            titleFont.setBold(true);
            titleRoom =
                box->width() - QFontMetrics(titleFont).horizontalAdvance(box->windowTitle());
            const auto* label = box->findChild<QLabel*>("qt_msgbox_label");
            if (label)
                ratio = contrast(label->palette().color(label->foregroundRole()),
                                 box->palette().color(box->backgroundRole()));
            EXPECT_TRUE(framedShot(*box).save(QString("%1/%2.png").arg(dir, c.file)));
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        watcher.start();
        QTest::mouseClick(prompt.btnOK, Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty(); }, 5000));
        EXPECT_EQ(seen, c.text);
        EXPECT_GE(ratio, 4.5) << "the box's text reads against its face";
        // A title bar spends about 100 px on its icon and buttons; a narrower box cut the title.
        EXPECT_GE(titleRoom, 100) << "the title has room in the title bar";
        RecordProperty(std::string(c.file) + "-title-room", titleRoom);
        prompt.hide();
    }
}

TEST_F(RenderFormsTest, RenderEveryFormInEveryLanguage) {
    const QString dir = QCoreApplication::applicationDirPath() + "/screens";
    ASSERT_TRUE(QDir().mkpath(dir));
    QStringList forms;
    for (const QString& e : startupEvents())
        if (e.startsWith("fm")) forms << e;
    forms << "asScreen";

    const struct {
        const char* item;
        const char* language;
    } languages[] = {{"English", "English"}, {"ChineseSimplified", "ChineseGB"}};
    QImage mainShot[2];
    int saved = 0;
    for (int li = 0; li < 2; ++li) {
        SCOPED_TRACE(languages[li].language);
        if (m().Language != languages[li].language) choose(languages[li].item);
        ASSERT_EQ(m().Language, languages[li].language);
        for (const QString& name : forms) {
            SCOPED_TRACE(name.toStdString());
            QWidget* w = name == "fmMain" ? main_.get() : m().findChild<QWidget*>(name);
            ASSERT_NE(w, nullptr);
            w->show();
            QCoreApplication::processEvents();
            const QImage shot = framedShot(*w);
            w->hide();
            EXPECT_TRUE(hasContent(shot)) << "the window draws something";
            EXPECT_TRUE(shot.save(QString("%1/%2-%3.png").arg(dir, name, languages[li].language)));
            if (name == "fmMain") mainShot[li] = shot;
            ++saved;
        }
    }
    EXPECT_EQ(saved, 2 * forms.size());
    EXPECT_NE(mainShot[0], mainShot[1]) << "the main window looks different in Chinese";
}

// Every form is built at start and polished at once; a style sheet anywhere would have the
// style-sheet style keep rules for each widget under it (about 7 kB each, 8 MB in all) and
// took most of the start's time. The forms colour themselves through palettes.
TEST_F(RenderFormsTest, NoFormIsStyledThroughAStyleSheet) {
    QCoreApplication::processEvents(); // the polish of every form
    int widgets = 0;
    for (QWidget* w : QApplication::allWidgets()) {
        ++widgets;
        EXPECT_FALSE(w->testAttribute(Qt::WA_StyleSheet))
            << w->metaObject()->className() << " " << w->objectName().toStdString() << " in "
            << w->window()->objectName().toStdString();
    }
    EXPECT_GT(widgets, 1000) << "the forms are built";
}

// The eight EQ windows with bands and crossovers set, in magnitude and phase view, in each
// language, to <build>/screens/<window>-bands-<view>-<language>.png.
TEST_F(RenderFormsTest, RenderEqWindowsWithBands) {
    const QString dir = QCoreApplication::applicationDirPath() + "/screens";
    ASSERT_TRUE(QDir().mkpath(dir));
    m().session().SetBulkUpdate(true);
    for (int ch = 0; ch < 8; ++ch) {
        const int bands = ch < 2 ? 5 : 7;
        for (int b = 0; b < bands; ++b) {
            const std::uint16_t gain =
                static_cast<std::uint16_t>(b % 2 ? 60 + 5 * ch : 175 - 4 * b);
            const std::uint8_t type = static_cast<std::uint8_t>(b == 0           ? 1
                                                                : b == bands - 1 ? 2
                                                                                 : 0);
            m().model().SetPeqBand(ch, b,
                                   {gain, std::uint16_t(30 + (240 / bands) * b + 3 * ch),
                                    std::uint8_t(b == 0 || b == bands - 1 ? 10 : 20 + 3 * b), type},
                                   b == 3 && ch == 4 ? 1 : 0);
        }
        CrossoverRecord x;
        x.hpFreq = 40;
        x.hpType = static_cast<std::uint8_t>(3 + ch);
        x.lpFreq = 260;
        x.lpType = static_cast<std::uint8_t>(20 - ch);
        m().model().SetHighPass(ch, x);
        m().model().SetLowPass(ch, x);
    }
    m().model().SetEqBypassMask(6, 1u << 4); // Out5's whole EQ bypassed: the banner
    m().session().SetBulkUpdate(false);
    m().RefreshAll(m().model());

    const struct {
        const char* item;
        const char* language;
    } languages[] = {{"English", "English"}, {"ChineseSimplified", "ChineseGB"}};
    const char* windows[] = {"fmPeqInA",  "fmPeqInB",  "fmPeqOut1", "fmPeqOut2",
                             "fmPeqOut3", "fmPeqOut4", "fmPeqOut5", "fmPeqOut6"};
    for (const auto& language : languages) {
        SCOPED_TRACE(language.language);
        if (m().Language != language.language) choose(language.item);
        for (const char* name : windows) {
            SCOPED_TRACE(name);
            auto* w = m().findChild<QWidget*>(name);
            ASSERT_NE(w, nullptr);
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
            ASSERT_TRUE(waitCurvesDrawn(*w));
            const QImage magnitude = framedShot(*w);
            auto* phase = w->findChild<QRadioButton*>("rbShowPhase");
            ASSERT_NE(phase, nullptr);
            QTest::mouseClick(phase, Qt::LeftButton);
            ASSERT_TRUE(waitCurvesDrawn(*w));
            const QImage phaseShot = framedShot(*w);
            QTest::mouseClick(w->findChild<QRadioButton*>("rbShowGain"), Qt::LeftButton);
            w->hide();
            EXPECT_TRUE(hasContent(magnitude));
            EXPECT_NE(magnitude, phaseShot) << "the phase view looks different";
            EXPECT_TRUE(magnitude.save(
                QString("%1/%2-bands-mag-%3.png").arg(dir, name, language.language)));
            EXPECT_TRUE(phaseShot.save(
                QString("%1/%2-bands-phase-%3.png").arg(dir, name, language.language)));
        }
    }
}

// Marks and texts that a user could not read, each measured on the render as the user sees
// it: the ink against what lies behind it, at least 4.5:1. The test-signal radio's dot was
// light grey on white; the dynamics windows' dark heading sat on dark blue; link selection's
// disabled captions were grey on grey; checked and unchecked source buttons differed by one
// shade of blue.
TEST_F(RenderFormsTest, StatesAndHeadingsReadOnTheRender) {
    const QString dir = QCoreApplication::applicationDirPath() + "/screens";
    ASSERT_TRUE(QDir().mkpath(dir));
    auto shown = [this](const char* name) {
        auto* w = m().findChild<QWidget*>(name);
        EXPECT_NE(w, nullptr) << name;
        w->show();
        QCoreApplication::processEvents();
        return w;
    };
    struct Figure {
        std::string what;
        double ratio;
    };
    std::vector<Figure> figures;

    // The selected radio of the test-signal dialog: its dot against the circle's face.
    {
        QWidget* dialog = shown("fmTest");
        auto* radio = dialog->findChild<QRadioButton*>("rbPinkNoise");
        QStyleOptionButton option;
        option.initFrom(radio);
        const QRect mark =
            radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
        QTest::mouseClick(radio, Qt::LeftButton, {}, mark.center());
        ASSERT_TRUE(radio->isChecked());
        const QImage image = radio->grab().toImage();
        const QPoint centre = mark.center();
        const QColor face = image.pixelColor(centre + QPoint(mark.width() * 3 / 8, 0));
        figures.push_back({"test-signal dot", contrast(image.pixelColor(centre), face)});
        framedShot(*dialog).save(dir + "/readability-fmTest.png");
        dialog->hide();
    }
    // The heading of the gate and compressor windows against what is behind it.
    for (const char* name : {"fmGateInA", "fmCompOut1"}) {
        QWidget* window = shown(name);
        auto* head = window->findChild<QLabel*>("lbHeadProcessor");
        ASSERT_NE(head, nullptr);
        const QImage image = window->grab(head->geometry()).toImage();
        figures.push_back({std::string(name) + " heading",
                           inkContrast(image, image.rect(), image.pixelColor(1, 1))});
        window->hide();
    }
    // Link selection: Out2 follows Out1, so Out2's column is disabled below it.
    {
        QWidget* dialog = shown("fmLinkSel");
        QTest::mouseClick(dialog->findChild<BitmapButton*>("rzb2LinkOut1"), Qt::LeftButton);
        auto* disabled = dialog->findChild<BitmapButton*>("rzb3LinkOut2");
        ASSERT_NE(disabled, nullptr);
        ASSERT_FALSE(disabled->isEnabled());
        const QImage image = disabled->grab().toImage();
        figures.push_back({"link selection disabled caption",
                           inkContrast(image, captionArea(image), faceOf(image))});
        framedShot(*dialog).save(dir + "/readability-fmLinkSel.png");
        dialog->hide();
    }
    // Source toggles, checked and unchecked: the faces apart, and each caption on its face.
    const struct {
        const char* window;
        QString checked;
        QString unchecked;
    } toggles[] = {
        {"fmMatrix", "rzbAMatrixOut1", "rzbBMatrixOut1"},
        {"fmMain", BlockDiagram::sourceButton(BlockDiagram::SourceBitInA, 2),
         BlockDiagram::sourceButton(BlockDiagram::SourceBitInB, 2)},
    };
    for (const auto& t : toggles) {
        QWidget* window = t.window == std::string("fmMain") ? main_.get() : shown(t.window);
        window->show();
        QCoreApplication::processEvents();
        auto* on = window->findChild<BitmapButton*>(t.checked);
        auto* off = window->findChild<BitmapButton*>(t.unchecked);
        ASSERT_TRUE(on && off);
        ASSERT_TRUE(on->isDown());
        ASSERT_FALSE(off->isDown());
        const QImage onImage = on->grab().toImage();
        const QImage offImage = off->grab().toImage();
        const std::string w = t.window;
        figures.push_back(
            {w + " checked vs unchecked face", contrast(faceOf(onImage), faceOf(offImage))});
        figures.push_back(
            {w + " checked caption", inkContrast(onImage, captionArea(onImage), faceOf(onImage))});
        figures.push_back({w + " unchecked caption",
                           inkContrast(offImage, captionArea(offImage), faceOf(offImage))});
        window->hide();
    }

    ASSERT_EQ(figures.size(), 10u);
    for (const Figure& f : figures) {
        RecordProperty(f.what, QString::number(f.ratio, 'f', 2).toStdString());
        EXPECT_GE(f.ratio, 4.5) << f.what;
    }
}

// Focus and state marks, each at least 3:1 against what lies next to it on the render: the
// test-signal radio's focus mark was a faint tint of the highlight (1.16:1) and the EQ
// window's selected Mag/Phase dot was yellow on the indicator's white (1.39:1).
TEST_F(RenderFormsTest, FocusAndStateMarksReachThreeToOne) {
    const QString dir = QCoreApplication::applicationDirPath() + "/screens";
    ASSERT_TRUE(QDir().mkpath(dir));
    struct Figure {
        std::string what;
        double ratio;
    };
    std::vector<Figure> figures;

    // The test-signal dialog as the Setting menu opens it; Tab brings the focus to its radios.
    {
        env_->modal = RecordingEnvironment::Modal::Show;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->hide();
        m().menuItem("TestTone")->trigger();
        auto* dialog = m().findChild<QDialog*>("fmTest");
        ASSERT_TRUE(dialog && dialog->isVisible());
        QApplication::setActiveWindow(dialog);
        ASSERT_TRUE(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }));
        auto* radio = dialog->findChild<QRadioButton*>("rbAnalogIn");
        ASSERT_TRUE(radio && radio->isChecked());
        radio->clearFocus();
        // The radio on the dialog's face, as the user sees it.
        const auto shot = [dialog, radio] { return dialog->grab(radio->geometry()).toImage(); };
        const QImage unfocused = shot();
        for (int i = 0; i < 10 && QApplication::focusWidget() != radio; ++i)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog,
                            Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), radio) << "Tab reaches the selected radio";
        figures.push_back({"test-signal radio focus mark", markContrast(unfocused, shot())});
        framedShot(*dialog).save(dir + "/focus-fmTest.png");
        dialog->hide();
    }
    // The EQ window's view choice: the selected radio's dot against the indicator's face.
    {
        auto* window = m().findChild<QWidget*>("fmPeqOut1");
        ASSERT_NE(window, nullptr);
        window->show();
        QCoreApplication::processEvents();
        for (const char* name : {"rbShowGain", "rbShowPhase"}) {
            auto* radio = window->findChild<QRadioButton*>(name);
            ASSERT_NE(radio, nullptr);
            QStyleOptionButton option;
            option.initFrom(radio);
            const QRect mark =
                radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
            QTest::mouseClick(radio, Qt::LeftButton, {}, mark.center());
            ASSERT_TRUE(radio->isChecked());
            const QImage image = radio->grab().toImage();
            const QPoint centre = mark.center();
            const QColor face = image.pixelColor(centre + QPoint(mark.width() * 3 / 8, 0));
            figures.push_back(
                {std::string("EQ ") + name + " dot", contrast(image.pixelColor(centre), face)});
        }
        framedShot(*window).save(dir + "/marks-fmPeqOut1.png");
        window->hide();
    }

    ASSERT_EQ(figures.size(), 3u);
    for (const Figure& f : figures) {
        RecordProperty(f.what, QString::number(f.ratio, 'f', 2).toStdString());
        EXPECT_GE(f.ratio, 3.0) << f.what;
    }
}

// Buttons that stay down keep a state colour that carries its meaning wherever their caption
// reads on it (a red Mute with its white "M"); only a face whose caption did not read takes the
// pale lit face, apart from the up face. The pale rule had reached every button: Mute pale pink.
TEST_F(RenderFormsTest, StayDownButtonsKeepAMeaningfulColourWhereTheCaptionReads) {
    const QString dir = QCoreApplication::applicationDirPath() + "/screens";
    ASSERT_TRUE(QDir().mkpath(dir));
    m().show();
    QCoreApplication::processEvents();
    constexpr int Red = 0;        // hue, degrees
    constexpr int AnyHue = -1;    // the pale face: no hue asked
    constexpr int HueSpread = 15; // degrees either side
    const struct {
        const char* button;
        int hue; // of the kept state colour; AnyHue: the pale lit face
    } cases[] = {
        {"rzbMuteInA", Red},
        {"rzbMuteOut4", Red},
        {"rzbPhaseInB", AnyHue},
        {"rzbPhaseOut1", AnyHue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        BitmapButton* b = m().button(c.button);
        ASSERT_NE(b, nullptr);
        ASSERT_FALSE(b->isDown());
        const QImage up = b->grab().toImage();
        QTest::mouseClick(b, Qt::LeftButton);
        QTest::mouseMove(main_.get(), QPoint(2, 2)); // the pointer leaves: no hot look
        ASSERT_TRUE(b->isDown());
        ASSERT_FALSE(b->isHot());
        const QImage down = b->grab().toImage();
        down.save(dir + "/stay-down-" + c.button + ".png");
        const QColor face = faceOf(down);
        EXPECT_GE(inkContrast(down, captionArea(down), face), 4.5) << "the caption reads";
        if (c.hue == AnyHue) {
            EXPECT_GE(contrast(face, faceOf(up)), 4.5) << "the pale face tells from the up one";
        } else {
            EXPECT_GE(face.hsvSaturationF(), 0.6)
                << "a strong state colour, not a pale one: " << face.name().toStdString();
            const int off = std::abs(face.hsvHue() - c.hue);
            EXPECT_LE(std::min(off, 360 - off), HueSpread) << face.name().toStdString();
        }
        QTest::mouseClick(b, Qt::LeftButton);
        ASSERT_FALSE(b->isDown());
    }
}
