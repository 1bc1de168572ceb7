// The channel name, channel copy and test-signal dialogs against a recording main window.
#include "PanelDialogsSupport.h"
#include "tests/SessionTestAccess.h"

#include "device/LUnitControl.h"
#include "device/McsCodes.h"
#include "dialogs/TfmChNameList.h"
#include "dialogs/TfmChannelName.h"
#include "dialogs/TfmCopy.h"
#include "dialogs/TfmTest.h"
#include "platform/EditBox.h"

#include <QComboBox>
#include <QRadioButton>
#include <QTest>

namespace {

using Name = std::array<std::uint8_t, 8>;

Name modelName(const TfmMain& m, int ch) {
    Name n{};
    std::copy_n(m.model().GetChannelName(ch), n.size(), n.begin());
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

class ChannelDialogsTest : public PanelDialogsFixture {
protected:
    // The block diagram's name label, as the main window holds it.
    QLabel* addLabel(const char* name) {
        auto* l = new QLabel(main_.get());
        l->setObjectName(name);
        return l;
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
    QLabel* label = addLabel("lbMatrixChNameOut3");
    TfmChannelName d{*main_};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        main_->sent.clear();
        d.SetChannel(4);
        d.show();
        d.edName->setText(c.typed);
        QTest::keyClick(d.edName, Qt::Key_Return);
        EXPECT_FALSE(d.isVisible());
        ASSERT_EQ(main_->sent.size(), 1u);
        EXPECT_EQ(main_->sent[0].command, Mcs::CHANNEL_NAME);
        BSTM expected{4};
        expected.insert(expected.end(), c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(main_->sent[0].payload, expected);
        EXPECT_EQ(modelName(*main_, 4), bytesOf(c.bytes));
        EXPECT_EQ(d.edName->text(), c.shown);
        EXPECT_EQ(label->text(), c.shown);
    }
}

TEST_F(ChannelDialogsTest, UnchangedNameIsStillSentAndCancelSendsNothing) {
    TfmChannelName d{*main_};
    d.SetChannel(0);
    d.show();
    d.edName->setText("");
    QTest::mouseClick(d.bnCancel, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(main_->sent.empty());
    d.show();
    QTest::mouseClick(d.btnOK, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(main_->sent.size(), 1u);
}

TEST_F(ChannelDialogsTest, NameTextLosesTrailingBlanksAndReturns) {
    TfmChannelName d{*main_};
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
    main_->session().SetBulkUpdate(true);
    main_->model().SetChannelName(1, bytesOf("Left"));
    Name garbage = bytesOf("Kick");
    garbage[6] = 'x'; // bytes after the terminator are not part of the name
    main_->model().SetChannelName(5, garbage);
    main_->session().SetBulkUpdate(false);

    TfmChNameList d{*main_};
    d.show();
    EXPECT_EQ(d.nameEdit(1)->text(), "Left");
    EXPECT_EQ(d.nameEdit(5)->text(), "Kick");
    EXPECT_EQ(d.findChild<EditBox*>("edMatrixChNameOut6"), d.nameEdit(7));
    EXPECT_EQ(d.findChild<EditBox*>("edMatrixChNameInA"), d.nameEdit(0));

    QTest::mouseClick(d.btnOK, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(main_->sent.empty()) << "nothing changed";
    EXPECT_FALSE(d.isVisible());

    d.show();
    d.nameEdit(7)->setText("Sub");
    d.nameEdit(1)->setText("Right");
    QTest::mouseClick(d.btnOK, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(main_->sent.size(), 2u);
    EXPECT_EQ(main_->sent[0].payload[0], 1) << "InB first";
    EXPECT_EQ(main_->sent[1].payload[0], 7);
    EXPECT_EQ(modelName(*main_, 1), bytesOf("Right"));
    EXPECT_EQ(modelName(*main_, 7), bytesOf("Sub"));

    d.show();
    const QString factoryName = d.nameEdit(2)->text();
    d.nameEdit(2)->setText("Changed");
    QTest::mouseClick(d.btnCancel, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(main_->sent.size(), 2u) << "Exit changes nothing";
    d.show();
    EXPECT_EQ(d.nameEdit(2)->text(), factoryName) << "the boxes are refilled from the model";
}

TEST_F(ChannelDialogsTest, CopyButtonsCopyWithinTheirSide) {
    SessionTestAccess::Online(main_->session()) = 1;
    TfmCopy d{*main_};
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
    QTest::mouseClick(d.bnInChCopy, Qt::LeftButton, {}, QPoint(5, 5)); // onto itself: nothing
    ASSERT_EQ(main_->sent.size(), 2u);
    EXPECT_EQ(main_->sent[0].command, Mcs::MCS_COPY_CHANNEL);
    EXPECT_EQ(main_->sent[0].payload, (BSTM{3, 6}));
    EXPECT_EQ(main_->sent[1].payload, (BSTM{0, 1}));
    EXPECT_TRUE(d.isVisible()) << "the dialog stays open for more copies";
    EXPECT_EQ(d.bnOutChCopy->caption(), "Copy");
}

TEST_F(ChannelDialogsTest, TestSignalSendsTheModeAndShowsTheIndicator) {
    // The main window's own indicator (it once had none, and this test made its own).
    auto* text = main_->findChild<QLabel*>("lbInSource");
    auto* lamp = main_->findChild<QWidget*>("ledInSource");
    ASSERT_TRUE(text && lamp);
    EXPECT_TRUE(text->isHidden() && lamp->isHidden()) << "hidden at start";
    TfmTest d{main_->model(), *main_, main_->session()};
    d.show();
    EXPECT_TRUE(d.rbAnalogIn->isChecked());
    EXPECT_EQ(d.cbSineFreq->count(), 31);
    EXPECT_EQ(d.cbSineFreq->currentText(), "20Hz");

    clickRadio(d.rbPinkNoise);
    ASSERT_EQ(main_->sent.size(), 1u);
    EXPECT_EQ(main_->sent[0].command, Mcs::WORK_MODE);
    EXPECT_EQ(main_->sent[0].payload, (BSTM{1, 0}));
    EXPECT_EQ(main_->sent[0].queueFlag, 1);
    EXPECT_EQ(text->text(), "Pink Noise");
    EXPECT_FALSE(text->isHidden());
    EXPECT_FALSE(lamp->isHidden());

    // Choosing 1KHz while the pink noise is on: the sine's mode, then the sine again.
    main_->sent.clear();
    d.cbSineFreq->setCurrentIndex(17);
    emit d.cbSineFreq->activated(17);
    ASSERT_EQ(main_->sent.size(), 2u);
    EXPECT_EQ(main_->sent[0].payload, (BSTM{3, 17}));
    EXPECT_EQ(main_->sent[1].payload, (BSTM{3, 17}));
    EXPECT_TRUE(d.rbSineWave->isChecked());
    EXPECT_EQ(text->text(), "Sine 1KHz");
    EXPECT_EQ(main_->model().GetTestMode(), 3);
    EXPECT_EQ(main_->model().GetSineIndex(), 17);

    main_->sent.clear();
    d.cbSineFreq->setCurrentIndex(20);
    emit d.cbSineFreq->activated(20);
    ASSERT_EQ(main_->sent.size(), 1u);
    EXPECT_EQ(main_->sent[0].payload, (BSTM{3, 20}));
    EXPECT_EQ(text->text(), "Sine 2KHz");

    clickRadio(d.rbWhiteNoise);
    EXPECT_EQ(text->text(), "While Noise");
    EXPECT_EQ(main_->sent.back().payload, (BSTM{2, 20}));
    clickRadio(d.rbAnalogIn);
    EXPECT_EQ(main_->sent.back().payload, (BSTM{0, 20}));
    EXPECT_TRUE(text->isHidden());
    EXPECT_TRUE(lamp->isHidden());
    EXPECT_EQ(main_->model().GetTestMode(), 0);
}

TEST_F(ChannelDialogsTest, TestSignalSendsNothingWhileTheViewsAreFilled) {
    TfmTest d{main_->model(), *main_, main_->session()};
    d.show();
    main_->session().SetBulkUpdate(true);
    clickRadio(d.rbWhiteNoise);
    d.cbSineFreq->setCurrentIndex(5);
    emit d.cbSineFreq->activated(5);
    EXPECT_TRUE(main_->sent.empty());
    EXPECT_EQ(main_->model().GetTestMode(), 0);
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
    TfmTest d{main_->model(), *main_, main_->session()};
    fmTest = &d;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << "/" << c.index);
        main_->model().SetTestMode(std::uint16_t(c.mode));
        main_->model().SetSineIndex(std::uint16_t(c.index));
        main_->RefreshAll(&main_->model());
        EXPECT_TRUE((d.*c.checked)->isChecked());
        EXPECT_EQ(d.cbSineFreq->currentIndex(), c.listIndex);
    }
    fmTest = nullptr;
    EXPECT_TRUE(main_->sent.empty());
}
