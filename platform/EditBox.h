#pragma once
#include "platform/EditCommitFilter.h"

#include <QLineEdit>

// A single-line edit box that reports when its value is to be taken (see EditCommitFilter)
// and every key pressed in it, before the box itself handles the key.
class EditBox : public QLineEdit {
    Q_OBJECT
public:
    explicit EditBox(QWidget* parent = nullptr);
    // Removes the commit filter first: a box destroyed while it has the focus loses it in
    // the base destructor, and that must not commit on a half-destroyed box.
    ~EditBox() override;

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // Puts the caret after the last character, as an End key press would; used after a
    // refused text has been put back.
    void moveCaretToEnd() { end(false); }

signals:
    void committed(EditCommitFilter::Reason reason);
    void keyDown(int key, Qt::KeyboardModifiers modifiers);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int tag_ = 0;
    EditCommitFilter* filter_;
};
