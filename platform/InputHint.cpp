/*
 * Shows a short message in a tool-tip-style window just under a line edit, beeping as it appears.
 * tell sets the text, sizes the label, places it on the box's screen and starts a single-shot
 * timer that hides it after ShownMs; each call restarts that timer. The event filter installed on
 * the box hides the hint early when the box loses focus or is hidden.
 */
#include "platform/InputHint.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace {
constexpr int HintGap = 2;    // px between the box and its hint
constexpr int HintMargin = 3; // px around the text inside the frame
} // namespace

InputHint::InputHint(QLineEdit& box)
    : QLabel(&box, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), box_(box),
      hideTimer_(new QTimer(this)) {
    setObjectName("inputHint");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // A tool tip's colours and frame. A window takes no palette from the dialog it is over.
    setPalette(QToolTip::palette());
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setMargin(HintMargin);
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
        // Keeps the hint inside the screen's usable area horizontally; the inner max stops clamp
        // getting a high bound below the low one when the hint is wider than the screen.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width())));
        // With no room below the box, the hint goes above it instead.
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
