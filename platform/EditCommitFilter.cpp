/*
 * Watches one edit box's key and focus events and turns Return, Enter and in-window focus loss
 * into commit signals, never consuming the event.
 */
#include "platform/EditCommitFilter.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <utility>

EditCommitFilter::EditCommitFilter(QWidget* edit) : QObject(edit), edit_(edit) {
    edit->installEventFilter(this);
}

EditCommitFilter* EditCommitFilter::install(QWidget* edit, std::function<void(Reason)> handler) {
    auto* filter = new EditCommitFilter(edit);
    connect(filter, &EditCommitFilter::commit, filter, [h = std::move(handler)](Reason r) {
        if (h) h(r);
    });
    return filter;
}

bool EditCommitFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edit_) return false;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) fire(Reason::Enter);
    } else if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            fire(Reason::FocusOut);
    }
    return false;
}

void EditCommitFilter::fire(Reason reason) {
    if (busy_) return;
    const auto* line = qobject_cast<QLineEdit*>(edit_);
    // Each fire not cut short by busy_ clears the remembered text, so only the first focus loss
    // after Return can be skipped: Return with "5", then Tab with "5" still shown, sends nothing,
    // but typing "6" before Tab commits.
    const std::optional<QString> entered = std::exchange(enteredText_, std::nullopt);
    if (reason == Reason::FocusOut && line && entered == line->text()) return;
    busy_ = true;
    emit commit(reason);
    busy_ = false;
    // Read after the handler, so text the handler put back is what a later focus loss compares
    // against.
    if (reason == Reason::Enter && line) enteredText_ = line->text();
}
