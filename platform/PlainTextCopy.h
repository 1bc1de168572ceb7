#pragma once
#include <QClipboard>
#include <QObject>

class QLabel;

// Makes what a selectable label copies reach the clipboard as plain text only, as MessageText
// copies. A label copies its selection (Ctrl+C, its menu's Copy, a mouse selection where the
// system keeps one) with rich-text formats besides the text, and it offers no way to choose them:
// while this object lives, such a copy of the label's selection is put back as its plain text.
class PlainTextCopy : public QObject {
    Q_OBJECT
public:
    explicit PlainTextCopy(QLabel& label);

    // Makes a message's label selectable with the mouse and its copy plain text: the one way
    // every message the editor shows in a label is made so, whatever the style lets a label do.
    static void makeSelectable(QLabel& label);

private:
    void clipboardChanged(QClipboard::Mode mode);

    QLabel& label_;
};
