// Renders every form, in each language, to <build>/screens/<form>-<language>.png with its
// caption drawn above it, for a look by eye.
#include "tests/ui/FormsTestSupport.h"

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
#include <QTest>
#include <QTimer>

#include <cmath>

namespace {

// Waits until an EQ window's curve timers have run, so its plot shows the current state.
bool waitCurvesDrawn(QWidget& w) {
    QCoreApplication::processEvents();
    return QTest::qWaitFor(
        [&] {
            for (const char* name : {"tmMouseEqCurve", "tmHpLpCurve"})
                if (auto* t = w.findChild<QTimer*>(name); t && t->isActive()) return false;
            return true;
        },
        5000);
}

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

// WCAG contrast ratio of two colours: 1 (none) to 21 (black on white).
double contrast(const QColor& a, const QColor& b) {
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// The message boxes the dialogs raise, as the user sees them: a review found white text on
// the light box of the panel-lock prompt (the dialog's white labels reached its boxes).
TEST_F(FormsFixture, RenderMessageBoxesRaisedFromDialogs) {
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
        QTimer watcher; // the box is modal: it is looked at and closed from its own loop
        watcher.setInterval(10);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            watcher.stop();
            seen = box->text();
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
        prompt.hide();
    }
}

TEST_F(FormsFixture, RenderEveryFormInEveryLanguage) {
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

// The eight EQ windows with bands and crossovers set, in magnitude and phase view, in each
// language, to <build>/screens/<window>-bands-<view>-<language>.png.
TEST_F(FormsFixture, RenderEqWindowsWithBands) {
    const QString dir = QCoreApplication::applicationDirPath() + "/screens";
    ASSERT_TRUE(QDir().mkpath(dir));
    m().BulkUpdate = 1;
    for (int ch = 0; ch < 8; ++ch) {
        const int bands = ch < 2 ? 5 : 7;
        for (int b = 0; b < bands; ++b) {
            const std::uint16_t gain =
                static_cast<std::uint16_t>(b % 2 ? 60 + 5 * ch : 175 - 4 * b);
            const std::uint8_t type = static_cast<std::uint8_t>(b == 0           ? 1
                                                                : b == bands - 1 ? 2
                                                                                 : 0);
            m().Model->SetPeqBand(ch, b,
                                  {gain, std::uint16_t(30 + (240 / bands) * b + 3 * ch),
                                   std::uint8_t(b == 0 || b == bands - 1 ? 10 : 20 + 3 * b), type},
                                  b == 3 && ch == 4 ? 1 : 0);
        }
        CrossoverRecord x;
        x.hpFreq = 40;
        x.hpType = static_cast<std::uint8_t>(3 + ch);
        x.lpFreq = 260;
        x.lpType = static_cast<std::uint8_t>(20 - ch);
        m().Model->SetHighPass(ch, x);
        m().Model->SetLowPass(ch, x);
    }
    m().Model->SetEqBypassMask(6, 1u << 4); // Out5's whole EQ bypassed: the banner
    m().BulkUpdate = 0;
    m().RefreshAll(m().Model);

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
