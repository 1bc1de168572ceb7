/*
 * Shows a resizable message list: a plain text editor that starts with the text "Memo", always
 * shows its vertical scroll bar and wraps at the widget's width. Below it sits a right-aligned
 * Clear button that empties the editor. A vertical layout holds both, so resizing the window
 * resizes the editor.
 */
#include "dialogs/TfmMemo.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmMemo* fmMemo = nullptr;

TfmMemo::TfmMemo(QWidget* parent) : QDialog(parent) {
    setObjectName("fmMemo");
    setWindowTitle("Message List");
    resize(420, 320);

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName("Memo");
    Memo->setPlainText("Memo");
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    bnClearMemo = new QPushButton("Clear", this);
    bnClearMemo->setObjectName("bnClearMemo");
    connect(bnClearMemo, &QPushButton::clicked, this, &TfmMemo::bnClearMemoClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo);
    layout->addWidget(bnClearMemo, 0, Qt::AlignRight);
}

void TfmMemo::bnClearMemoClick() {
    Memo->clear();
}
