#include "platform/PlainTextCopy.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>

PlainTextCopy::PlainTextCopy(QLabel& label) : QObject(&label), label_(label) {
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this,
            &PlainTextCopy::clipboardChanged);
}

void PlainTextCopy::makeSelectable(QLabel& label) {
    label.setTextInteractionFlags(Qt::TextSelectableByMouse);
    new PlainTextCopy(label);
}

void PlainTextCopy::clipboardChanged(QClipboard::Mode mode) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard->mimeData(mode);
    if (!data || !label_.hasSelectedText() || data->formats() == QStringList{"text/plain"}) return;
    // The label's selection marks paragraph ends as U+2029; its copy, as line breaks.
    QString selected = label_.selectedText();
    selected.replace(QChar::ParagraphSeparator, u'\n');
    const QString text = data->text();
    if (text == selected) clipboard->setText(text, mode); // once more, now plain text only
}
