// The name boxes of the running editor against the processor simulator: the preset name (Store),
// the channel name dialog (the block diagram's name label) and the channel name list (Setting).
#include "tests/integration/EditorFixture.h"
#include "tests/integration/MenuClick.h"
#include "tests/integration/TypeText.h"

#include "device/ChannelLayout.h"
#include "device/McsCodes.h"
#include "dialogs/TfmChNameList.h"
#include "dialogs/TfmChannelName.h"
#include "dialogs/TfmStoreName.h"
#include "dialogs/TfmStorePreset.h"
#include "platform/EditBox.h"
#include "platform/InputHint.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QDir>
#include <QPainter>

namespace {

enum class Box { PresetName, ChannelDialog, ChannelList };

// The dialog active, as the window manager makes a dialog that opens (offscreen, a window
// shown again is not activated), and the box clicked into.
bool clickInto(EditBox* box) {
    QWidget* dialog = box->window();
    dialog->activateWindow();
    QApplication::setActiveWindow(dialog);
    if (!QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; })) return false;
    QTest::mouseClick(box, Qt::LeftButton);
    return box->hasFocus();
}

// The dialog with the hint under its box, as the screen shows the two windows.
void shoot(EditBox& box, InputHint& hint, const QString& name) {
    QWidget& dialog = *box.window();
    const QRect dialogArea = dialog.geometry();
    const QRect hintArea = hint.isVisible() ? hint.geometry() : QRect();
    const QRect all = dialogArea.united(hintArea);
    QImage shot(all.size(), QImage::Format_RGB32);
    shot.fill(Qt::darkGray);
    QPainter p(&shot);
    p.drawPixmap(dialogArea.topLeft() - all.topLeft(), dialog.grab());
    if (hint.isVisible()) p.drawPixmap(hintArea.topLeft() - all.topLeft(), hint.grab());
    p.end();
    const QString screens = QCoreApplication::applicationDirPath() + "/screens";
    QDir().mkpath(screens);
    shot.save(screens + "/" + name + ".png");
}

// The payload of the last frame of code the simulator got.
BSTM lastPayload(const SimProcessor& sim, std::uint8_t code) {
    const std::vector<SimLogEntry> log = sim.log();
    for (auto e = log.rbegin(); e != log.rend(); ++e)
        if (e->code == code) return e->payload;
    return {};
}

} // namespace

class NameBoxTest : public EditorFixture {
protected:
    // The dialog of box with the box, as the user opens it: Store and a row of the list, a click
    // on a channel's name in the block diagram, or Setting > channel name list.
    EditBox* openBox(Box box, int index) {
        switch (box) {
        case Box::PresetName:
            QTest::mouseClick(editor().button("rzbStore"), Qt::LeftButton);
            if (!fmStorePreset->isVisible()) return nullptr;
            pick(*fmStorePreset, index);
            return fmStoreName->isVisible() ? fmStoreName->edName : nullptr;
        case Box::ChannelDialog:
            QTest::mouseClick(editor().label(ChannelLayout::controlName(
                                  "lbMatrixChNameIn", "lbMatrixChNameOut", index)),
                              Qt::LeftButton);
            return fmChannelName->isVisible() ? fmChannelName->edName : nullptr;
        case Box::ChannelList:
            clickMenuItem(editor(), "Setting", "ChNameList");
            return fmChNameList->isVisible() ? fmChNameList->nameEdit(index) : nullptr;
        }
        return nullptr;
    }
};

// A spreadsheet cell copied with its line break, a tab, a carriage return: a name box took them
// and showed blanks, the frame carried 0A and the processor's name broke in two. Every name box
// leaves out a control character as it leaves out what GBK cannot hold and what does not fit,
// pasted or typed, the caret where the user's text ends, and says under the box, in the
// program's language, what it left out and why ("Señal Kick" lost its ñ with no word). The
// processor gets the name the box shows.
TEST_F(NameBoxTest, NameBoxesLeaveOutWhatTheProcessorCannotStoreAndSaySo) {
    const struct {
        Box box;
        const char* languageItem;
        int index;          // the preset list's row, or the channel
        const char* before; // typed first
        int caret;          // where the caret is put in it
        bool paste;         // else typed
        const char* text;   // pasted or typed at the caret
        const char* shown;  // then in the box
        int caretAfter;     // and the caret
        const char* hint;   // under the box; empty: none
    } cases[] = {
        {Box::PresetName, "English", 3, "", 0, true, "L=R 主=副\nXY", "L=R 主=副XY", 9,
         "A name takes no line break or tab."},
        {Box::PresetName, "ChineseSimplified", 5, "AB", 1, true, "\tX\r\n", "AXB", 2,
         "名称中不能有换行或制表符。"},
        {Box::PresetName, "English", 6, "", 0, true, "Señal Kick", "Seal Kick", 9,
         "The processor cannot store “ñ” in a name."},
        {Box::PresetName, "ChineseSimplified", 7, "", 0, true, "Hall 2", "Hall 2", 6, ""},
        {Box::ChannelDialog, "English", 4, "", 0, true, "主音\n箱", "主音箱", 3,
         "A name takes no line break or tab."},
        {Box::ChannelDialog, "ChineseSimplified", 5, "Sub", 3, true, "\tL\u2028", "SubL", 4,
         "名称中不能有换行或制表符。"},
        {Box::ChannelDialog, "English", 2, "", 0, false, "Señal", "Seal", 4,
         "The processor cannot store “ñ” in a name."},
        {Box::ChannelList, "English", 1, "", 0, true, "Señal Kick", "Seal Kic", 8,
         "The processor cannot store “ñ” in a name.\n"
         "The name is full: 8 bytes, a Chinese character takes 2."},
        {Box::ChannelList, "ChineseSimplified", 7, "", 0, false, "Señal", "Seal", 4,
         "处理器无法在名称中保存“ñ”。"},
        {Box::ChannelList, "ChineseSimplified", 3, "K", 0, true, "左\n右\t低音", "左右低K", 3,
         "名称中不能有换行或制表符。\n名称已满：最多 8 字节，一个汉字占 2 字节。"},
    };
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    int row = 0;
    for (const auto& c : cases) {
        const QString shot = QString("name-box-%1").arg(++row);
        SCOPED_TRACE(shot.toStdString() + " " + c.languageItem + " " + c.text);
        clickMenuItem(editor(), "LanguageSel", c.languageItem);
        EditBox* box = openBox(c.box, c.index);
        ASSERT_NE(box, nullptr) << "the name box's dialog opens";
        auto* hint = box->findChild<InputHint*>();
        ASSERT_NE(hint, nullptr);
        ASSERT_TRUE(clickInto(box));
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        typeText(box, QString::fromUtf8(c.before));
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < c.caret; ++i)
            QTest::keyClick(box, Qt::Key_Right);
        ASSERT_FALSE(hint->isVisible()) << "nothing was left out yet";

        const QString text = QString::fromUtf8(c.text);
        if (c.paste)
            pasteText(box, text);
        else
            typeText(box, text);
        const QString shown = box->text();
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
        EXPECT_EQ(box->cursorPosition(), c.caretAfter);
        EXPECT_EQ(hint->isVisible() ? hint->text() : QString(), QString::fromUtf8(c.hint));
        if (hint->isVisible()) {
            const QPoint under = box->mapToGlobal(QPoint(0, box->height()));
            EXPECT_GE(hint->geometry().top(), under.y()) << "the hint is under the box";
            EXPECT_LE(std::abs(hint->geometry().left() - under.x()), 1);
            EXPECT_TRUE(box->hasFocus()) << "the user types on in the box";
        }
        shoot(*box, *hint, shot);

        sim_.clearLog();
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_FALSE(hint->isVisible()) << "the hint goes with its dialog";
        const bool preset = c.box == Box::PresetName;
        const std::uint8_t code = preset ? Mcs::PRESETNAME : Mcs::CHANNEL_NAME;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !lastPayload(sim_, code).empty(); }, 10000));
        BSTM expected;
        if (preset) {
            const auto name = TextCodec::presetNameBytes(shown);
            expected.assign(name.begin(), name.end());
        } else {
            const auto name = TextCodec::channelNameBytes(shown);
            expected.push_back(std::uint8_t(c.index));
            expected.insert(expected.end(), name.begin(), name.end());
        }
        const BSTM sent = lastPayload(sim_, code);
        EXPECT_EQ(sent, expected) << "the frame carries the name the box showed";
        for (std::size_t i = preset ? 0 : 1; i < sent.size(); ++i) // past a channel's number
            EXPECT_TRUE(sent[i] >= 0x20 || sent[i] == 0) << "a control byte in the name";
        if (preset) {
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return sim_.isPresetUsed(c.index) && chainEnded(); }, 10000));
        }
    }
}
