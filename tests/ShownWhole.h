#pragma once
// Whether a text is on screen whole, read from the layout its widget draws: every character
// on a line, every line inside the width the widget shows, and the lines below the part in
// view reachable by scrolling. Empty when it is; else what is wrong, for the test's message.
#include "platform/MessageText.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <string>

inline std::string notShownWhole(const MessageText& box) {
    const QTextDocument& document = *box.document();
    const QSizeF size = document.documentLayout()->documentSize(); // lays out what is left
    QString onLines;
    qreal right = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout& layout = *block.layout();
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            onLines += block.text().mid(line.textStart(), line.textLength());
            right = std::max(right, layout.position().x() + line.x() + line.naturalTextWidth());
        }
        if (block.next().isValid()) onLines += '\n';
    }
    if (onLines != box.text()) return "not every character is on a line";
    if (right > box.viewport()->width())
        return "a line is " + std::to_string(int(std::ceil(right))) + " px wide in a " +
               std::to_string(box.viewport()->width()) + " px box";
    const int below = int(std::ceil(size.height())) - box.viewport()->height();
    if (below > box.verticalScrollBar()->maximum()) return "the text's end cannot be scrolled to";
    return {};
}

// A word-wrapped label (a message box's) as Qt lays it out: its widest word and its lines at
// its width fit it.
inline std::string notShownWhole(const QLabel& label) {
    if (label.minimumSizeHint().width() > label.width())
        return "a word is " + std::to_string(label.minimumSizeHint().width()) + " px wide in a " +
               std::to_string(label.width()) + " px label";
    if (label.heightForWidth(label.width()) > label.height()) return "the text is cut off below";
    return {};
}

// File names of 255 bytes, the most a Linux file system takes in one name: Chinese (3 bytes a
// character in UTF-8), and letters without a space; both end in ".prs".
struct LongFileName {
    const char* name; // for the test's messages and pictures
    QString fileName;
};
inline const LongFileName LongFileNames[] = {
    {"chinese-255-bytes",
     QString::fromUtf8("音乐厅主扩声系统预设文件").repeated(7).left(83) + "12.prs"},
    {"letters-255-bytes", QString("abcdefghijklmnopqrstuvwxyz").repeated(10).left(251) + ".prs"},
};
