// Every dialog with an edit of its own, closed by the window manager (its title bar's close
// box, Alt+F4) after a choice the user left without Set, then opened again: the opening shows
// what is in effect, and its Set or OK sends nothing of the abandoned choice (Out5 chosen
// under Out1 and left: the next Set sends no mask and no copy).
#include "tests/WindowManagerClose.h"
#include "tests/integration/EditorFixture.h"
#include "tests/integration/TransferSupport.h"

#include "app/DiagramLabel.h"
#include "dialogs/TfmCopy.h"
#include "dialogs/TfmStorePreset.h"
#include "dialogs/TfmTest.h"
#include "editors/dynamics/TfmLinkSel.h"
#include "editors/dynamics/TfmOutDelay.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"

#include <QComboBox>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

using namespace transfer;

namespace {

constexpr int Out1 = 2;
constexpr int Out5 = 6;

class DialogCloseTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // The processor's test signal is white noise; its sine generator stands at 125 Hz.
        PresetImage image = FactoryPresetBlock();
        WriteWord(image.data(), Preset::TestMode, 2);
        WriteWord(image.data(), Preset::SineIndex, SineIndex);
        sim_.setCurrentImage(image);
        startEditor();
        ASSERT_TRUE(waitConnectedAndRead());
        // The level poll goes on: settle() waits for its round trips.
        ASSERT_TRUE(waitLinkIdle());
        sim_.clearLog();
    }

    static void click(QWidget* w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton);
    }

    // Waits until whatever the last step sent has reached the simulator and been answered.
    void settle() {
        ASSERT_TRUE(waitLinkIdle());
        ASSERT_TRUE(waitPollRoundTrips());
    }

public: // named by the table below
    // ---- each row: a choice left open, the close, the opening again and its check
    void linkSelection() {
        editor().rzbLinkClick();
        click(fmLinkSel->linkButton(Out5, Out1));
        ASSERT_TRUE(fmLinkSel->linkButton(Out5, Out1)->isDown());
        closeByWindowManager(*fmLinkSel);
        ASSERT_FALSE(fmLinkSel->isVisible());
        editor().rzbLinkClick();
        EXPECT_TRUE(fmLinkSel->linkButton(Out5, Out5)->isDown()) << "Out5 leads itself";
        EXPECT_FALSE(fmLinkSel->linkButton(Out5, Out1)->isDown());
        click(fmLinkSel->bnSet);
        settle();
        EXPECT_EQ(sim_.requestCount(Mcs::MCS_LINK_MASK), 0);
        EXPECT_EQ(sim_.requestCount(Mcs::MCS_COPY_CHANNEL), 0);
    }

    void copy() {
        editor().rzbCopyClick();
        fmCopy->cbOutSource->setFocus();
        QTest::keyClick(fmCopy->cbOutSource, Qt::Key_Down); // Out2
        fmCopy->cbOutDestination->setFocus();
        QTest::keyClick(fmCopy->cbOutDestination, Qt::Key_Down); // Out3
        ASSERT_EQ(fmCopy->cbOutSource->currentIndex(), 1);
        closeByWindowManager(*fmCopy);
        ASSERT_FALSE(fmCopy->isVisible());
        editor().rzbCopyClick();
        EXPECT_EQ(fmCopy->cbOutSource->currentText(), "Out1");
        EXPECT_EQ(fmCopy->cbOutDestination->currentText(), "Out2");
        EXPECT_EQ(fmCopy->cbInSource->currentText(), "InA");
        EXPECT_EQ(fmCopy->cbInDestination->currentText(), "InB");
    }

    void testSignal() {
        editor().TestToneClick();
        closeByWindowManager(*fmTest);
        ASSERT_FALSE(fmTest->isVisible());
        editor().TestToneClick();
        EXPECT_TRUE(fmTest->rbWhiteNoise->isChecked());
        EXPECT_EQ(fmTest->cbSineFreq->currentIndex(), SineIndex) << "the sine in effect";
        QTest::mouseClick(fmTest->rbSineWave, Qt::LeftButton, {}, QPoint(8, 13)); // its circle
        settle();
        const std::vector<Request> sent = requests(sim_);
        const std::vector<Request> want = {{Mcs::WORK_MODE, 3, SineIndex}};
        EXPECT_EQ(sent, want) << "the sine goes on at the frequency the processor holds";
    }

    void outputDelay() {
        auto* block = editor().findChild<DiagramLabel*>("lbMatrixDelayOut1");
        click(block);
        ASSERT_TRUE(fmOutDelay->isVisible());
        auto* box = fmOutDelay->findChild<EditBox*>("edDelayMsOut1");
        ASSERT_TRUE(box);
        const QString shown = box->text();
        click(box);
        box->selectAll();
        QTest::keyClicks(box, "12");
        closeByWindowManager(*fmOutDelay);
        ASSERT_FALSE(fmOutDelay->isVisible());
        click(block);
        EXPECT_EQ(box->text(), shown) << "the delay in effect";
        // Leaving the box takes nothing that was typed before the close.
        click(fmOutDelay->findChild<EditBox*>("edDelayMsOut2"));
        settle();
        EXPECT_EQ(sim_.requestCount(Mcs::DELAY), 0);
    }

    void storeList() {
        editor().rzbStoreClick();
        fmStorePreset->bnCancel->setFocus();
        closeByWindowManager(*fmStorePreset);
        ASSERT_FALSE(fmStorePreset->isVisible());
        editor().rzbStoreClick();
        EXPECT_EQ(fmStorePreset->focusWidget(), fmStorePreset->vledPresetName)
            << "the list has the focus, as after Cancel";
    }

    static constexpr int SineIndex = 10; // 125 Hz
};

struct Dialog {
    const char* name;
    void (DialogCloseTest::*run)();
};

const Dialog Dialogs[] = {
    {"LinkSelection", &DialogCloseTest::linkSelection},
    {"Copy", &DialogCloseTest::copy},
    {"TestSignal", &DialogCloseTest::testSignal},
    {"OutputDelay", &DialogCloseTest::outputDelay},
    {"StoreList", &DialogCloseTest::storeList},
};

class DialogClosedByTitleBar : public DialogCloseTest,
                               public ::testing::WithParamInterface<Dialog> {};

} // namespace

TEST_P(DialogClosedByTitleBar, OpensAgainOnWhatIsInEffect) {
    (this->*GetParam().run)();
}

INSTANTIATE_TEST_SUITE_P(EveryDialog, DialogClosedByTitleBar, ::testing::ValuesIn(Dialogs),
                         [](const auto& info) { return std::string(info.param.name); });
