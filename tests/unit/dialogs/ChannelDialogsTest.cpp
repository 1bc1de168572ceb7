// The channel name, channel copy and test-signal dialogs on the window services fake. The
// main window's side of what they ask for (the block diagram's name label, the copy's frames,
// the test-signal indicator) is tested with the main window.
#include "PanelDialogsSupport.h"

#include "device/LUnitControl.h"
#include "device/McsCodes.h"
#include "dialogs/TfmChNameList.h"
#include "dialogs/TfmChannelName.h"
#include "dialogs/TfmCopy.h"
#include "dialogs/TfmTest.h"
#include "platform/EditBox.h"
#include "platform/TextCodec.h"

#include <QComboBox>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace {

using Name = std::array<std::uint8_t, 8>;

Name modelName(const LUnitControl& model, int ch) {
    Name n{};
    std::copy_n(model.GetChannelName(ch), n.size(), n.begin());
    return n;
}

Name bytesOf(const std::string& s) {
    Name n{};
    std::copy_n(s.begin(), std::min(s.size(), n.size()), n.begin());
    return n;
}

// A user's click on a radio button (on its indicator, whatever the caption's width).
void clickRadio(QRadioButton* rb) {
    QTest::mouseClick(rb, Qt::LeftButton, {}, QPoint(6, rb->height() / 2));
}

using Calls = std::vector<std::string>;

class ChannelDialogsTest : public PanelDialogsFakeFixture {
protected:
    LUnitControl& model() { return *services_.model; }
    // The payload of the i-th recorded frame.
    BSTM payload(std::size_t i) const {
        return FakeWindowServices::payloadOf(services_.sink.sent[i]);
    }
    // Stores without sending, as while the views are filled.
    void storeQuietly(const std::function<void()>& store) {
        services_.sink.bulk = true;
        store();
        services_.sink.bulk = false;
    }
};

} // namespace

TEST_F(ChannelDialogsTest, ChannelNameIsCutPaddedStoredAndSent) {
    const struct {
        const char* name;
        QString typed;
        std::string bytes;
        QString shown;
    } cases[] = {
        {"three letters", "Sub", std::string("Sub\0\0\0\0\0", 8), "Sub"},
        {"empty", "", std::string(8, '\0'), ""},
        {"eight letters, no terminator", "Subwoofr", "Subwoofr", "Subwoofr"},
        // Five Chinese characters are ten GBK bytes: cut at the character boundary.
        {"double-byte text", QString::fromUtf8("低音音箱左"), "\xB5\xCD\xD2\xF4\xD2\xF4\xCF\xE4",
         QString::fromUtf8("低音音箱")},
    };
    TfmChannelName d{services_};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sent().clear();
        services_.calls.clear();
        d.SetChannel(4);
        d.show();
        d.edName->setText(c.typed);
        QTest::keyClick(d.edName, Qt::Key_Return);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(services_.calls, Calls{"SetChannelName 4"});
        ASSERT_EQ(sent().size(), 1u);
        EXPECT_EQ(sent()[0].code, Mcs::CHANNEL_NAME);
        BSTM expected{4};
        expected.insert(expected.end(), c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(payload(0), expected);
        EXPECT_EQ(modelName(model(), 4), bytesOf(c.bytes));
        EXPECT_EQ(d.edName->text(), c.shown);
    }
}

// The name box takes, typed or pasted, only what the processor stores: a character GBK cannot
// hold is not taken (a pair of halves whole, the caret and the rest of the text where they
// were), and a full box takes nothing more, wherever the caret stands. A box that took every
// character showed "A😀𠀀é中" for a name the processor stored as "A??é中".
TEST_F(ChannelDialogsTest, NameBoxTakesOnlyWhatTheProcessorStores) {
    const struct {
        const char* name;
        NameBoxEntry entry;
        std::string bytes; // sent and stored
    } cases[] = {
        {"typed: two pairs GBK lacks",
         {"", 0, false, QStringLiteral("A\U0001F600\U00020000é中"), QStringLiteral("Aé中"), 3},
         std::string("A\xA8\xA6\xD6\xD0\0\0\0", 8)},
        {"pasted: a pair and a letter GBK lacks",
         {"", 0, true, QStringLiteral("Live\U0001F3B5Mix Ä"), "LiveMix ", 8},
         "LiveMix "},
        {"a pair typed in the middle",
         {QStringLiteral("AB中文"), 2, false, QStringLiteral("\U0001F600"),
          QStringLiteral("AB中文"), 2},
         std::string("AB\xD6\xD0\xCE\xC4\0\0", 8)},
        {"a pair typed after seven letters (one place left)",
         {"ABCDEFG", 7, false, QStringLiteral("\U0001F600"), "ABCDEFG", 7},
         std::string("ABCDEFG\0", 8)},
        {"a letter typed into the middle of a full box",
         {QStringLiteral("中文中文"), 2, false, "X", QStringLiteral("中文中文"), 2},
         "\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4"},
        {"pasted into the middle of a nearly full box",
         {"ABCDEF", 3, true, QStringLiteral("é\U0001F600G"), QStringLiteral("ABCéDEF"), 4},
         std::string("ABC\xA8\xA6"
                     "DEF",
                     8)},
    };
    TfmChannelName d{services_};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sent().clear();
        d.SetChannel(4);
        d.SetNameText(c.entry.start);
        d.show();
        enterName(d.edName, c.entry);
        QTest::keyClick(d.edName, Qt::Key_Return);
        ASSERT_EQ(sent().size(), 1u);
        BSTM expected{4};
        expected.insert(expected.end(), c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(payload(0), expected);
        EXPECT_EQ(TextCodec::nameFromBytes(modelName(model(), 4)), c.entry.shown)
            << "the box showed what is stored";
    }
}

TEST_F(ChannelDialogsTest, UnchangedNameIsStillSentAndCancelSendsNothing) {
    TfmChannelName d{services_};
    d.SetChannel(0);
    d.show();
    d.edName->setText("");
    QTest::mouseClick(d.bnCancel, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(services_.calls.empty());
    d.show();
    QTest::mouseClick(d.btnOK, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(ChannelDialogsTest, NameTextLosesTrailingBlanksAndReturns) {
    TfmChannelName d{services_};
    const struct {
        QString given;
        QString shown;
    } names[] = {{"Vox  ", "Vox"}, {"Vox\r", "Vox"}, {"Vox \r \r", "Vox"},
                 {" Vox", " Vox"}, {"A B", "A B"},   {"   ", ""}};
    for (const auto& n : names) {
        SCOPED_TRACE(n.given.toStdString());
        d.SetNameText(n.given);
        EXPECT_EQ(d.edName->text(), n.shown);
    }
}

TEST_F(ChannelDialogsTest, NameListShowsTheModelAndSendsOnlyChangedNames) {
    Name garbage = bytesOf("Kick");
    garbage[6] = 'x'; // bytes after the terminator are not part of the name
    storeQuietly([&] {
        model().SetChannelName(1, bytesOf("Left"));
        model().SetChannelName(5, garbage);
    });

    TfmChNameList d{services_};
    d.show();
    EXPECT_EQ(d.nameEdit(1)->text(), "Left");
    EXPECT_EQ(d.nameEdit(5)->text(), "Kick");
    EXPECT_EQ(d.findChild<EditBox*>("edMatrixChNameOut6"), d.nameEdit(7));
    EXPECT_EQ(d.findChild<EditBox*>("edMatrixChNameInA"), d.nameEdit(0));

    QTest::mouseClick(d.btnOK, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(sent().empty()) << "nothing changed";
    EXPECT_FALSE(d.isVisible());

    d.show();
    d.nameEdit(7)->setText("Sub");
    d.nameEdit(1)->setText("Right");
    QTest::mouseClick(d.btnOK, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(services_.calls, (Calls{"SetChannelName 1", "SetChannelName 7"})) << "InB first";
    ASSERT_EQ(sent().size(), 2u);
    EXPECT_EQ(payload(0)[0], 1);
    EXPECT_EQ(payload(1)[0], 7);
    EXPECT_EQ(modelName(model(), 1), bytesOf("Right"));
    EXPECT_EQ(modelName(model(), 7), bytesOf("Sub"));

    d.show();
    const QString factoryName = d.nameEdit(2)->text();
    d.nameEdit(2)->setText("Changed");
    QTest::mouseClick(d.btnCancel, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(sent().size(), 2u) << "Exit changes nothing";
    d.show();
    EXPECT_EQ(d.nameEdit(2)->text(), factoryName) << "the boxes are refilled from the model";
}

// Each button asks for a copy within its side, with the views refreshed; a copy onto the
// channel itself is asked for too (the main window's copy refuses it).
TEST_F(ChannelDialogsTest, CopyButtonsCopyWithinTheirSide) {
    services_.online = true;
    TfmCopy d{services_};
    d.show();
    EXPECT_EQ(d.cbInSource->currentText(), "InA");
    EXPECT_EQ(d.cbInDestination->currentText(), "InB");
    EXPECT_EQ(d.cbOutSource->currentText(), "Out1");
    EXPECT_EQ(d.cbOutDestination->currentText(), "Out2");
    EXPECT_FALSE(d.cbInSource->isEditable());

    d.cbOutSource->setCurrentIndex(1);      // Out2
    d.cbOutDestination->setCurrentIndex(4); // Out5
    QTest::mouseClick(d.bnOutChCopy, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(d.bnInChCopy, Qt::LeftButton, {}, QPoint(5, 5));
    d.cbInDestination->setCurrentIndex(0);
    QTest::mouseClick(d.bnInChCopy, Qt::LeftButton, {}, QPoint(5, 5)); // onto itself
    EXPECT_EQ(services_.calls,
              (Calls{"CopyChannel 3 6 1", "CopyChannel 0 1 1", "CopyChannel 0 0 1"}));
    EXPECT_TRUE(sent().empty()) << "the service, not the dialog, sends";
    EXPECT_TRUE(d.isVisible()) << "the dialog stays open for more copies";
    EXPECT_EQ(d.bnOutChCopy->caption(), "Copy");
}

// Each choice sends the mode, stores it and asks for the main window's test-signal indicator.
TEST_F(ChannelDialogsTest, TestSignalSendsTheModeAndShowsTheIndicator) {
    TfmTest d{model(), services_, services_.sink};
    d.show();
    EXPECT_TRUE(d.rbAnalogIn->isChecked());
    EXPECT_EQ(d.cbSineFreq->count(), 31);
    EXPECT_EQ(d.cbSineFreq->currentText(), "20Hz");

    clickRadio(d.rbPinkNoise);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].code, Mcs::WORK_MODE);
    EXPECT_EQ(payload(0), (BSTM{1, 0}));
    EXPECT_EQ(sent()[0].queueFlag, 1);
    EXPECT_EQ(model().GetTestMode(), 1);
    EXPECT_EQ(services_.calls, Calls{"ShowTestSignal"});

    // Choosing 1KHz while the pink noise is on: the sine's mode, then the sine again.
    sent().clear();
    services_.calls.clear();
    d.cbSineFreq->setCurrentIndex(17);
    emit d.cbSineFreq->activated(17);
    ASSERT_EQ(sent().size(), 2u);
    EXPECT_EQ(payload(0), (BSTM{3, 17}));
    EXPECT_EQ(payload(1), (BSTM{3, 17}));
    EXPECT_TRUE(d.rbSineWave->isChecked());
    EXPECT_EQ(model().GetTestMode(), 3);
    EXPECT_EQ(model().GetSineIndex(), 17);
    EXPECT_FALSE(services_.calls.empty());
    EXPECT_EQ(services_.calls.back(), "ShowTestSignal") << "the indicator follows the model";

    sent().clear();
    d.cbSineFreq->setCurrentIndex(20);
    emit d.cbSineFreq->activated(20);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(payload(0), (BSTM{3, 20}));
    EXPECT_EQ(model().GetSineIndex(), 20);

    clickRadio(d.rbWhiteNoise);
    EXPECT_EQ(payload(sent().size() - 1), (BSTM{2, 20}));
    clickRadio(d.rbAnalogIn);
    EXPECT_EQ(payload(sent().size() - 1), (BSTM{0, 20}));
    EXPECT_EQ(model().GetTestMode(), 0);
    EXPECT_EQ(services_.calls.back(), "ShowTestSignal");
}

TEST_F(ChannelDialogsTest, TestSignalSendsNothingWhileTheViewsAreFilled) {
    TfmTest d{model(), services_, services_.sink};
    d.show();
    services_.sink.bulk = true;
    clickRadio(d.rbWhiteNoise);
    d.cbSineFreq->setCurrentIndex(5);
    emit d.cbSineFreq->activated(5);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(model().GetTestMode(), 0);
}

TEST_F(ChannelDialogsTest, TestDialogFollowsTheModelWithoutSending) {
    const struct {
        int mode;
        int index;
        QRadioButton* TfmTest::*checked;
        int listIndex;
    } cases[] = {
        {3, 17, &TfmTest::rbSineWave, 17},
        {1, 5, &TfmTest::rbPinkNoise, 17}, // only the sine sets the list
        {2, 0, &TfmTest::rbWhiteNoise, 17},
        {0, 0, &TfmTest::rbAnalogIn, 17},
        {9, 3, &TfmTest::rbAnalogIn, 17},  // unknown mode: nothing changes
        {3, 31, &TfmTest::rbSineWave, 17}, // no such frequency: the list keeps its choice
    };
    TfmTest d{model(), services_, services_.sink};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << "/" << c.index);
        d.ShowTestMode(c.mode, c.index); // as the main window's refresh shows the model
        EXPECT_TRUE((d.*c.checked)->isChecked());
        EXPECT_EQ(d.cbSineFreq->currentIndex(), c.listIndex);
    }
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(services_.calls.empty());
}
