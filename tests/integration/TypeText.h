#pragma once
// Text into an edit box as a user puts it there: typed, one key event per character carrying
// that character (QTest::keyClicks sends Latin-1 only, so Chinese needs this), or pasted from
// the clipboard with Ctrl+V.
#include <QApplication>
#include <QClipboard>
#include <QString>
#include <QTest>
#include <QWidget>

inline void typeText(QWidget* box, const QString& text) {
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, text.mid(i, n), Qt::NoModifier);
        i += n;
    }
}

inline void pasteText(QWidget* box, const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}
