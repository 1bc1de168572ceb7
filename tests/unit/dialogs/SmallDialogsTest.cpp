/*
 * Drives the small dialogs (information, exit, process, about, memo) and checks their captions
 * from the language table, their object names and sizes, and what each button or key asks of the
 * window services and sends on the link. Dialogs built on a FakeWindowServices record each request
 * in services.calls and each frame in services.sink.sent. NoServices provides services with no
 * main window behind them. Modal runs go through the EnvironmentGuard's environment, whose script
 * drives the dialog from inside the run and so must close it for the run to return.
 */
#include "DialogTestSupport.h"

#include "app/LanguageTable.h"
#include "device/Constants.h"
#include "device/McsCodes.h"
#include "dialogs/TfmAbout.h"
#include "dialogs/TfmExit.h"
#include "dialogs/TfmInformation.h"
#include "dialogs/TfmMemo.h"
#include "dialogs/TfmProcess.h"
#include "platform/BitmapButton.h"
#include "platform/LevelProgressBar.h"
#include "tests/FakeWindowServices.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Clicks at a point inside the button, so both the left press and the release land on it.
void press(BitmapButton* b) {
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
}

} // namespace

// Each window captions itself from the language table every time it is shown.
TEST(SmallDialogsTest, CaptionsComeFromTheLanguageTableOnShow) {
    // Declared before the dialogs, so it is destroyed after the dialogs that hold references to
    // it.
    FakeWindowServices services;
    TfmInformation info{services};
    TfmExit exit{services, services.sink};
    TfmProcess process{services};
    info.show();
    exit.show();
    process.show();
    // The English table's texts, written out, so that a wrong key cannot pass.
    EXPECT_EQ(info.windowTitle(), "Information");
    EXPECT_EQ(info.btnOK->caption(), "OK");
    EXPECT_EQ(exit.windowTitle(), "Information");
    EXPECT_EQ(exit.lbExit->text(), "Are you sure to quit ?");
    EXPECT_EQ(exit.btnOK->caption(), "OK");
    EXPECT_EQ(exit.btnCancel->caption(), "Cancel");
    EXPECT_EQ(process.windowTitle(), "Process");
    // And again in Chinese, shown anew.
    services.language = LanguageName::ChineseGB;
    for (QWidget* w : std::initializer_list<QWidget*>{&info, &exit, &process}) {
        w->hide();
        w->show();
    }
    EXPECT_EQ(info.windowTitle(), QString::fromUtf8("讯息"));
    EXPECT_EQ(info.btnOK->caption(), QString::fromUtf8("确定"));
    EXPECT_EQ(exit.lbExit->text(), QString::fromUtf8("您确定要退出吗 ?"));
    EXPECT_EQ(exit.btnCancel->caption(), QString::fromUtf8("取消"));
    EXPECT_EQ(process.windowTitle(), QString::fromUtf8("处理"));
}

TEST(SmallDialogsTest, ControlsCarryTheirNames) {
    TfmInformation info{NoServices::dialog()};
    TfmExit exit{NoServices::dialog(), NoServices::sink()};
    TfmProcess process{NoServices::dialog()};
    TfmAbout about;
    TfmMemo memo;
    EXPECT_EQ(info.objectName(), "fmInformation");
    EXPECT_NE(info.findChild<QLabel*>("lbMessage"), nullptr);
    EXPECT_NE(info.findChild<BitmapButton*>("btnOK"), nullptr);
    EXPECT_EQ(exit.objectName(), "fmExit");
    EXPECT_NE(exit.findChild<QLabel*>("lbExit"), nullptr);
    EXPECT_NE(exit.findChild<BitmapButton*>("btnCancel"), nullptr);
    EXPECT_EQ(process.objectName(), "fmProcess");
    EXPECT_NE(process.findChild<LevelProgressBar*>("ProgressBar"), nullptr);
    EXPECT_NE(process.findChild<QLabel*>("StatusBar"), nullptr);
    EXPECT_EQ(about.objectName(), "fmAbout");
    EXPECT_EQ(memo.objectName(), "fmMemo");
    // Fixed client sizes: information and exit share 265 by 174.
    EXPECT_EQ(info.size(), QSize(265, 174));
    EXPECT_EQ(exit.size(), QSize(265, 174));
    EXPECT_EQ(process.size(), QSize(454, 95));
    EXPECT_EQ(about.size(), QSize(431, 261));
}

// The caller's text is shown as set, through the environment's modal runner, and OK closes.
TEST(SmallDialogsTest, InformationShowsTheCallersTextAndOkCloses) {
    FakeWindowServices services;
    EnvironmentGuard envGuard;
    TfmInformation info{services};
    QString seenText;
    QString seenTitle;
    // The script runs once showMessage enters the modal run. It reads the label and title before
    // pressing OK, because the press closes the window.
    envGuard.env->script = [&](QDialog& d) {
        auto& dlg = static_cast<TfmInformation&>(d);
        seenText = dlg.lbMessage->text();
        seenTitle = dlg.windowTitle();
        press(dlg.btnOK);
        EXPECT_FALSE(dlg.isVisible()) << "OK closes the window";
    };
    // The returned value is the modal run's answer, Accepted because the script pressed OK.
    const int result = info.showMessage("You Must Connect First !!");
    EXPECT_EQ(envGuard.env->modals.size(), 1u);
    EXPECT_EQ(seenText, "You Must Connect First !!");
    EXPECT_EQ(seenTitle, "Information");
    EXPECT_EQ(result, QDialog::Accepted);
}

// OK sends MCS_DISCONNECT with the device id, always queued, then confirms and closes the
// main window; Cancel and Esc clear the mark and send nothing.
TEST(SmallDialogsTest, ExitAnswers) {
    struct Case {
        const char* name;
        // Picks which input ends the box; Esc takes the same path as Cancel.
        int answer; // 0 OK, 1 Cancel, 2 Esc
        Calls calls;
        bool frameSent;
    };
    const Case cases[] = {
        {"OK", 0, {"SetExitConfirmed 1", "CloseMainWindow"}, true},
        {"Cancel", 1, {"SetExitConfirmed 0"}, false},
        {"Esc", 2, {"SetExitConfirmed 0"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh services for each case, so calls and sent frames start empty without clearing.
        FakeWindowServices services;
        // This id shows in the expected wire frame as its fourth byte, 07.
        services.sink.deviceId = 7;
        TfmExit exit{services, services.sink};
        exit.show();
        if (c.answer == 0)
            press(exit.btnOK);
        else if (c.answer == 1)
            press(exit.btnCancel);
        else
            QTest::keyClick(&exit, Qt::Key_Escape);

        EXPECT_FALSE(exit.isVisible());
        EXPECT_EQ(services.calls, c.calls);
        ASSERT_EQ(services.sink.sent.size(), c.frameSent ? 1u : 0u);
        if (c.frameSent) {
            EXPECT_EQ(services.sink.sent[0].code, Mcs::MCS_DISCONNECT);
            EXPECT_EQ(services.sink.sent[0].wire, "10 02 00 07 01 11 10 03 16")
                << "unit 7, no payload";
            EXPECT_EQ(services.sink.sent[0].queueFlag, 1);
            EXPECT_EQ(services.sink.sent[0].mode, 1);
        }
    }
}

// The exit box run modally (File/Exit) ends its modal run with the answer.
TEST(SmallDialogsTest, ExitRunModallyReturnsTheAnswer) {
    FakeWindowServices services;
    EnvironmentGuard envGuard;
    TfmExit exit{services, services.sink};
    // The script presses OK inside the run, so runModal returns only after that press.
    envGuard.env->script = [](QDialog& d) { press(static_cast<TfmExit&>(d).btnOK); };
    EXPECT_EQ(Environment::get().runModal(exit), QDialog::Accepted);
    EXPECT_EQ(services.calls, (Calls{"SetExitConfirmed 1", "CloseMainWindow"}));
}

TEST(SmallDialogsTest, ExitWithoutMainWindowOnlyCloses) {
    // With no main window, OK must still hide the box; only visibility is checked here.
    TfmExit exit{NoServices::dialog(), NoServices::sink()};
    exit.show();
    press(exit.btnOK);
    EXPECT_FALSE(exit.isVisible());
}

// The progress window ends only by its chain: Esc leaves it open, close() hides it.
TEST(SmallDialogsTest, ProcessIgnoresEscAndIsDrivenFromOutside) {
    TfmProcess process{NoServices::dialog()};
    // Maximum 13 and position 0, so the single stepBy(1) below moves the position to 1.
    process.ProgressBar->setMaximum(13);
    process.ProgressBar->setPosition(0);
    process.StatusBar->setText("Upload parameters now , please wait...");
    process.show();
    // Kept on top and without a close button, so only a call to close() from the code ends it, and
    // Esc below is ignored.
    EXPECT_TRUE(process.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(process.windowFlags() & Qt::WindowCloseButtonHint);
    QTest::keyClick(&process, Qt::Key_Escape);
    EXPECT_TRUE(process.isVisible());
    process.ProgressBar->stepBy(1);
    EXPECT_EQ(process.ProgressBar->position(), 1);
    process.close();
    EXPECT_FALSE(process.isVisible());
}

TEST(SmallDialogsTest, AboutTextsAndOk) {
    TfmAbout about;
    EXPECT_EQ(about.ProductName->text(), "Product Name : ZX417 DSP Processor Editor");
    EXPECT_EQ(about.Version->text(), "Version : V1.0");
    about.show();
    press(about.btnOK);
    EXPECT_FALSE(about.isVisible());
    // OK ends the dialog with Accepted, so result() reads Accepted after it hides.
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

TEST(SmallDialogsTest, MemoStartsWithMemoAndClears) {
    TfmMemo memo;
    EXPECT_EQ(memo.windowTitle(), "Message List");
    EXPECT_EQ(memo.Memo->toPlainText(), "Memo");
    EXPECT_EQ(memo.bnClearMemo->text(), "Clear");
    // Clear empties the whole memo, including the "Memo" text it starts with.
    QTest::mouseClick(memo.bnClearMemo, Qt::LeftButton);
    EXPECT_TRUE(memo.Memo->toPlainText().isEmpty());
}
