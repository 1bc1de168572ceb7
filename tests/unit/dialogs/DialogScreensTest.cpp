/*
 * Builds seven dialogs on the window services fake and fills the information, progress and status
 * texts with sample values. It then shows each one, grabs it and saves the picture under its
 * object name in a screens folder beside the test binary. Nothing checks the pixels: the test
 * fails only when a grab is null or a file cannot be written.
 */
#include "tests/FakeWindowServices.h"

#include "dialogs/TfmAbout.h"
#include "dialogs/TfmExit.h"
#include "dialogs/TfmInformation.h"
#include "dialogs/TfmMemo.h"
#include "dialogs/TfmProcess.h"
#include "dialogs/TfmRs232Code.h"
#include "dialogs/TfmRs232CodeEnglish.h"
#include "platform/LevelProgressBar.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <gtest/gtest.h>

// Renders every small dialog to <build>/screens/<name>.png for a look by eye.
TEST(DialogScreensTest, RenderEachDialog) {
    FakeWindowServices services;
    const QString dir = QCoreApplication::applicationDirPath() + "/screens";
    ASSERT_TRUE(QDir().mkpath(dir));

    TfmInformation info{services};
    info.lbMessage->setText("You Must Connect First !!");
    TfmExit exit{services, services.sink};
    TfmProcess process{services};
    process.StatusBar->setText("Upload parameters now , please wait...");
    process.ProgressBar->setMaximum(13);
    process.ProgressBar->setPosition(10);
    TfmAbout about;
    TfmMemo memo;
    TfmRs232Code zh;
    TfmRs232CodeEnglish en;

    QWidget* windows[] = {&info, &exit, &process, &about, &memo, &zh, &en};
    for (QWidget* w : windows) {
        SCOPED_TRACE(w->objectName().toStdString());
        w->show();
        // grab() renders the widget as it is shown, so each window is shown first and hidden again
        // before the next.
        const QPixmap shot = w->grab();
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(dir + "/" + w->objectName() + ".png"));
        w->hide();
    }
}
