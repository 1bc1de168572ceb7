#include "platform/EditBox.h"

#include <QKeyEvent>
#include <QPointer>

EditBox::EditBox(QWidget* parent) : QLineEdit(parent) {
    auto* filter = new EditCommitFilter(this);
    connect(filter, &EditCommitFilter::commit, this, &EditBox::committed);
}

void EditBox::keyPressEvent(QKeyEvent* event) {
    QPointer<EditBox> self(this);
    emit keyDown(event->key(), event->modifiers());
    if (self) QLineEdit::keyPressEvent(event);
}
