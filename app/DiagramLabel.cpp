/*
 * A press records whether it used the left button. The release emits clicked() only if that flag
 * is set, the released button is the left one and the release point is inside the label; the flag
 * is then cleared.
 */
#include "app/DiagramLabel.h"

#include <QMouseEvent>

DiagramLabel::DiagramLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setCursor(Qt::PointingHandCursor);
}

void DiagramLabel::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void DiagramLabel::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the label and released outside it gives no click.
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click) emit clicked();
}
