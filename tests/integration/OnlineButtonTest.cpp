// The Online button while a processor is connected, as the user sees it: a strong state
// colour under a caption that reads. The pale lit rule of the source toggles had turned it
// pale peach.
#include "tests/integration/EditorFixture.h"
#include "tests/ui/RenderMeasures.h"

#include "platform/BitmapButton.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>

using OnlineButtonTest = EditorFixture;

TEST_F(OnlineButtonTest, ConnectedShowsAStrongColourUnderAReadableCaption) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    BitmapButton* online = editor().button("rzbMenuLink");
    ASSERT_NE(online, nullptr);
    ASSERT_TRUE(online->isDown());
    ASSERT_FALSE(online->isHot());
    const QImage image = online->grab().toImage();
    const QColor face = RenderMeasures::faceOf(image);
    EXPECT_GE(face.hsvSaturationF(), 0.6)
        << "a strong colour, not a pale one: " << face.name().toStdString();
    EXPECT_GE(RenderMeasures::inkContrast(image, RenderMeasures::captionArea(image), face), 4.5)
        << "the caption reads";
}

// Online's face is a gradient: its white caption measured 4.71-4.80:1 on the rows behind it,
// just over the 4.5:1 floor. Every row of the face as drawn gives it a margin (5:1), in both
// languages, and the face stays a strong orange, the colour that reads as "on".
TEST_F(OnlineButtonTest, CaptionKeepsAMarginOnEveryRowOfTheFace) {
    constexpr double Margin = 5.0;
    constexpr int OrangeFrom = 15, OrangeTo = 40; // hue, degrees
    const QString dir = QCoreApplication::applicationDirPath() + "/screens";
    ASSERT_TRUE(QDir().mkpath(dir));
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    BitmapButton* online = editor().button("rzbMenuLink");
    ASSERT_NE(online, nullptr);
    const struct {
        const char* item;
        const char* language;
    } languages[] = {{"English", "English"}, {"ChineseSimplified", "ChineseGB"}};
    for (const auto& l : languages) {
        SCOPED_TRACE(l.language);
        editor().menuItem(l.item)->trigger();
        ASSERT_EQ(online->caption(), editor().Translate("SID_ONLINE"));
        ASSERT_TRUE(online->isDown());
        ASSERT_FALSE(online->isHot());
        const QImage image = online->grab().toImage();
        image.save(QString("%1/online-%2.png").arg(dir, l.language));
        ASSERT_TRUE(RenderMeasures::faceColumnsAgree(image))
            << "the face column is clear of the caption";
        const std::vector<QColor> face = RenderMeasures::faceRows(image);
        const QColor middle = face[face.size() / 2];
        const QColor ink = RenderMeasures::captionInk(image, middle);
        const double weakest = RenderMeasures::weakestContrast(ink, face);
        RecordProperty(std::string("weakest-") + l.language,
                       QString::number(weakest, 'f', 2).toStdString());
        EXPECT_GE(weakest, Margin)
            << "caption " << ink.name().toStdString() << " on the face's weakest row";
        EXPECT_GE(middle.hsvSaturationF(), 0.6) << middle.name().toStdString();
        EXPECT_GE(middle.hsvHue(), OrangeFrom) << middle.name().toStdString();
        EXPECT_LE(middle.hsvHue(), OrangeTo) << middle.name().toStdString();
    }
}
