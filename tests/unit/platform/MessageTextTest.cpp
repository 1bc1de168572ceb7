// The text of a message too long for a message box: lines break between words (between any two
// Chinese characters) and inside a word too wide for a line, a scroll bar stands beside the text
// only while the text does not fit, and what is copied is the plain text as given. The measure
// that decides which box a message goes to is the widget's own layout.
#include "platform/MessageText.h"

#include "tests/ShownWhole.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <cmath>

namespace {

const QString Words = "The link closed before the processor confirmed every change. Not sent: "
                      "Out1 gain, Out2 mute, Out3 delay, Out4 polarity.";
const QString Chinese = QString::fromUtf8("连接已关闭，处理器未确认全部修改。未发送：输出1 增益，"
                                          "输出2 静音，输出3 延时。");
const QString Letters = QString("abcdefghijklmnopqrstuvwxyz").repeated(10).left(251) + ".prs";

constexpr int Width = 200; // px, narrower than each text

// The text of each line the widget lays out.
QStringList linesOf(const MessageText& box) {
    QStringList lines;
    const QTextDocument& document = *box.document();
    document.documentLayout()->documentSize(); // lays out what is left
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout& layout = *block.layout();
        for (int i = 0; i < layout.lineCount(); ++i)
            lines << block.text().mid(layout.lineAt(i).textStart(), layout.lineAt(i).textLength());
    }
    return lines;
}

} // namespace

TEST(MessageTextTest, LinesBreakBetweenWordsAndInsideAWordTooWideForALine) {
    const struct {
        const char* name;
        QString text;
        bool betweenWords; // every line but the last ends at a blank
        bool wordsFit;     // as the measure tells it
    } cases[] = {
        {"words", Words, true, true},
        {"Chinese", Chinese, false, true},
        {"a file name without spaces", Letters, false, false},
        {"the name in a sentence", "Not saved: " + Letters, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageText box;
        box.setText(c.text);
        box.resize(Width, 600);
        box.show();
        EXPECT_EQ(notShownWhole(box), "");
        const QStringList lines = linesOf(box);
        EXPECT_GT(lines.size(), 1) << "the text wraps";
        if (c.betweenWords) {
            for (qsizetype i = 0; i + 1 < lines.size(); ++i)
                EXPECT_TRUE(lines[i].endsWith(' ')) << lines[i].toStdString();
        }
        const int width = box.viewport()->width();
        const MessageText::Layout measured = MessageText::layOut(c.text, box.font(), width);
        EXPECT_EQ(measured.wordsFit, c.wordsFit);
        EXPECT_EQ(measured.height,
                  int(std::ceil(box.document()->documentLayout()->documentSize().height())))
            << "the measure is the height the widget shows";
        EXPECT_EQ(box.textHeight(width), measured.height);
    }
}

// The bar came on while the widget was too short and stayed on once the widget was tall enough:
// beside the bar the lines are narrower, and the text needs a line more. The widget's width is
// one where that happens.
TEST(MessageTextTest, AScrollBarStandsBesideTheTextOnlyWhileItDoesNotFit) {
    MessageText box;
    box.setText(Words);
    const int bar = box.verticalScrollBar()->sizeHint().width();
    int width = Width;
    while (width < 600 && box.textHeight(width - bar) == box.textHeight(width))
        ++width;
    ASSERT_LT(width, 600) << "no width where the bar's room costs a line";
    box.resize(width, 600);
    box.show();
    ASSERT_EQ(box.viewport()->width(), width);
    const int needed = box.textHeight(width);
    const struct {
        const char* name;
        int height;
        bool bar;
    } steps[] = {
        {"tall", 600, false},
        {"exactly the text's height", needed, false},
        {"a pixel short", needed - 1, true},
        {"a line high", 20, true},
        {"the text's height again", needed, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        box.resize(width, s.height);
        QApplication::processEvents();
        EXPECT_EQ(box.verticalScrollBar()->isVisible(), s.bar);
        EXPECT_EQ(notShownWhole(box), "") << "the end can be scrolled to";
    }
}

TEST(MessageTextTest, CopiesThePlainTextAsGiven) {
    const QString text = "<b>Out1</b> gain & mute\nnot sent: " + Letters;
    MessageText box;
    box.setText(text);
    box.resize(Width, 100);
    box.show();
    EXPECT_EQ(box.text(), text) << "shown as given, never read as rich text";
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->formats().join(", ").toStdString(), "text/plain");
    EXPECT_EQ(copied->text().toStdString(), text.toStdString());
}
