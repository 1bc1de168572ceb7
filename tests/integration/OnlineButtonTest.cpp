// The Online button while a processor is connected, as the user sees it: a strong state
// colour under a caption that reads. The pale lit rule of the source toggles had turned it
// pale peach.
#include "tests/integration/EditorFixture.h"
#include "tests/ui/RenderMeasures.h"

#include "platform/BitmapButton.h"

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
