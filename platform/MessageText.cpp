#include "platform/MessageText.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cmath>
#include <memory>

MessageText::MessageText(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setAcceptRichText(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFocusPolicy(Qt::StrongFocus); // as a scroll area: Tab reaches it, the arrow keys scroll it
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // A label's word wrap never breaks a word, so a long file name ran past the edge.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDocumentMargin(0);         // the text starts where a label's would
    viewport()->setAutoFillBackground(false); // the face behind shows through
}

void MessageText::setText(const QString& text) {
    setPlainText(text);
    placeText();
}

QString MessageText::text() const {
    return toPlainText();
}

MessageText::Layout MessageText::layOut(const QString& text, const QFont& font, int width) {
    // A document as the widget's own: no margin, the text plain, lines width px wide.
    const auto laidOut = [&](QTextOption::WrapMode wrap) {
        auto document = std::make_unique<QTextDocument>();
        document->setDocumentMargin(0);
        document->setDefaultFont(font);
        QTextOption option;
        option.setWrapMode(wrap);
        document->setDefaultTextOption(option);
        document->setPlainText(text);
        document->setTextWidth(width);
        return document;
    };
    // Broken between words only, a word wider than the line runs past its end.
    const bool wordsFit = laidOut(QTextOption::WordWrap)->idealWidth() <= width;
    const auto shown = laidOut(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return {int(std::ceil(shown->documentLayout()->documentSize().height())), wordsFit};
}

int MessageText::textHeight(int width) const {
    return layOut(text(), font(), width).height;
}

void MessageText::setCentredVertically(bool centred) {
    centred_ = centred;
    placeText();
}

QMimeData* MessageText::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    data->setText(textCursor().selection().toPlainText());
    return data;
}

void MessageText::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    placeText();
}

void MessageText::placeText() {
    // The scroll bar is shown exactly when the text does not fit without it: left to itself
    // it stayed on for a text that fitted the widget's final height, once it had been on while
    // the widget was smaller.
    const QRect inside = contentsRect();
    const int room = inside.height() - textHeight(inside.width());
    setVerticalScrollBarPolicy(room >= 0 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    setViewportMargins(0, centred_ ? std::max(0, room / 2) : 0, 0, 0);
}
