// Renders every form, in each language, to <build>/screens/<form>-<language>.png with its
// caption drawn above it, for a look by eye.
#include "tests/ui/FormsTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QTest>

namespace {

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

} // namespace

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
