/*
 * Passes the commit filter's signal on as committed and emits keyDown before the base handling,
 * which is skipped if a slot deleted the box.
 */
#include "platform/EditBox.h"

#include <QKeyEvent>
#include <QPointer>

EditBox::EditBox(QWidget* parent) : QLineEdit(parent), filter_(new EditCommitFilter(this)) {
    connect(filter_, &EditCommitFilter::commit, this, &EditBox::committed);
}

EditBox::~EditBox() {
    delete filter_;
}

void EditBox::keyPressEvent(QKeyEvent* event) {
    QPointer<EditBox> self(this);
    emit keyDown(event->key(), event->modifiers());
    if (self) QLineEdit::keyPressEvent(event);
}
