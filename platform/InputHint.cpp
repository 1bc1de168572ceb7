#include "platform/InputHint.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace {
constexpr int HintGap = 2; // px between the box and its hint
} // namespace

InputHint::InputHint(QLineEdit& box)
    : QLabel(&box, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), box_(box),
      hideTimer_(new QTimer(this)) {
    setObjectName("inputHint");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // A tool tip's colours, whatever a dialog's sheet does to its labels: the box's own
    // sheet wins over one it inherits.
    const QPalette tip = QToolTip::palette();
    setStyleSheet(
        QString("InputHint { color: %1; background: %2; border: 1px solid %1; "
                "padding: 2px 4px; }")
            .arg(tip.color(QPalette::ToolTipText).name(), tip.color(QPalette::ToolTipBase).name()));
    setTextFormat(Qt::PlainText);
    hideTimer_->setSingleShot(true);
    hideTimer_->setInterval(ShownMs);
    connect(hideTimer_, &QTimer::timeout, this, &QWidget::hide);
    box.installEventFilter(this);
}

void InputHint::tell(const QString& text) {
    setText(text);
    adjustSize();
    QPoint at = box_.mapToGlobal(QPoint(0, box_.height() + HintGap));
    if (const QScreen* screen = box_.screen()) {
        const QRect room = screen->availableGeometry();
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width())));
        if (at.y() + height() > room.bottom())
            at.setY(box_.mapToGlobal(QPoint(0, 0)).y() - height() - HintGap);
    }
    move(at);
    show();
    raise();
    hideTimer_->start();
    QApplication::beep();
}

bool InputHint::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &box_ && (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide))
        hide();
    return QLabel::eventFilter(watched, event);
}
