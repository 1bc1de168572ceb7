/*
 * Draws a slider in horizontal or vertical form and turns keys, wheel notches, clicks and drags
 * into position requests that all go through setPosition. Pixel and value conversions share one
 * mapping: pixelOf turns a position into the thumb centre's pixel and positionAt does the reverse,
 * both over travel() pixels that start at thumbStart(). thumbRect is built from pixelOf and used
 * by both painting and hit testing. A drag is held in dragging_ and dragOffset_ from a press on
 * the thumb until the left button is released, and wheel deltas build up in wheelRemainder_
 * between events.
 */
#include "platform/TrackBar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
// Half of it (7 px) is the first pixel of the travel, and the whole of it is taken off the
// widget's length, so a thumb centred at either end stays inside the widget.
constexpr int ThumbLength = 14; // px along the axis
constexpr int GrooveWidth = 4;  // px across the axis
constexpr int WheelNotch = 120; // angle delta of one wheel step
// Eleven ticks split the travel into ten equal parts, with one tick at each end.
constexpr int TickCount = 11;   // tick marks drawn beside the groove
} // namespace

TrackBar::TrackBar(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), orientation_(orientation) {
    // StrongFocus lets both Tab and a click give the bar focus, so the keys below reach it after a
    // click.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(orientation == Qt::Horizontal
                      ? QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed)
                      : QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding));
}

void TrackBar::setRange(int min, int max) {
    if (max < min) max = min;
    min_ = min;
    max_ = max;
    position_ = std::clamp(position_, min_, max_);
    update();
}

void TrackBar::setPosition(int value) {
    // The test uses the unclamped value, so at max 12 with the position at 12, setPosition(15)
    // still clamps to 12 and emits changed(12).
    if (value == position_) return;
    position_ = std::clamp(value, min_, max_);
    update();
    emit changed(position_);
}

void TrackBar::setOrientation(Qt::Orientation orientation) {
    orientation_ = orientation;
    updateGeometry();
    update();
}

QSize TrackBar::sizeHint() const {
    return orientation_ == Qt::Horizontal ? QSize(150, 24) : QSize(24, 150);
}

// The floor of 1 keeps the division in positionAt defined when the widget is no longer than the
// thumb.
int TrackBar::travel() const {
    const int length = orientation_ == Qt::Horizontal ? width() : height();
    return std::max(1, length - ThumbLength);
}

int TrackBar::thumbStart() const {
    return ThumbLength / 2;
}

// Example: width 150, range 0..10, position 5 gives a travel of 136, a fraction of 0.5, 68 px, and
// a centre at 7 + 68 = 75.
int TrackBar::pixelOf(int position) const {
    const int span = max_ - min_;
    // An empty range puts the thumb at the start of the travel and avoids dividing by zero.
    if (span == 0) return thumbStart();
    const double fraction = orientation_ == Qt::Horizontal ? double(position - min_) / span
                                                           : double(max_ - position) / span;
    return thumbStart() + static_cast<int>(std::lround(fraction * travel()));
}

// This inverts pixelOf: in the same 150 px bar, x = 75 gives (75 - 7) / 136 = 0.5 and 5 steps, so
// 5; points past either end clamp to the fraction 0 or 1.
int TrackBar::positionAt(QPoint point) const {
    const int span = max_ - min_;
    const int along = orientation_ == Qt::Horizontal ? point.x() : point.y();
    const double fraction = std::clamp(double(along - thumbStart()) / travel(), 0.0, 1.0);
    const int steps = static_cast<int>(std::lround(fraction * span));
    return orientation_ == Qt::Horizontal ? min_ + steps : max_ - steps;
}

QRect TrackBar::thumbRect() const {
    const int c = pixelOf(position_);
    // The thumb is inset by 1 px across the axis and spans ThumbLength along it, centred on
    // pixelOf.
    if (orientation_ == Qt::Horizontal) return {c - ThumbLength / 2, 1, ThumbLength, height() - 2};
    return {1, c - ThumbLength / 2, width() - 2, ThumbLength};
}

void TrackBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool horizontal = orientation_ == Qt::Horizontal;
    const QColor grooveColor = isEnabled() ? QColor(30, 30, 30) : QColor(120, 120, 120);

    // Ticks on both sides of the groove.
    p.setPen(QColor(140, 140, 140));
    for (int i = 0; i < TickCount; ++i) {
        // Integer maths: with a travel of 136, tick 1 sits at 7 + 136 / 10 = 20 and tick 10 at
        // 143.
        const int at = thumbStart() + travel() * i / (TickCount - 1);
        if (horizontal) {
            p.drawLine(at, 1, at, 3);
            p.drawLine(at, height() - 4, at, height() - 2);
        } else {
            p.drawLine(1, at, 3, at);
            p.drawLine(width() - 4, at, width() - 2, at);
        }
    }

    // Groove.
    const QRect groove =
        horizontal ? QRect(thumbStart(), (height() - GrooveWidth) / 2, travel(), GrooveWidth)
                   : QRect((width() - GrooveWidth) / 2, thumbStart(), GrooveWidth, travel());
    p.setPen(Qt::NoPen);
    p.setBrush(grooveColor);
    p.drawRoundedRect(groove, 2, 2);

    // Thumb: a fader cap with a centre line.
    const QRectF thumb = QRectF(thumbRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The gradient runs along the axis, so the cap shades from one end to the other in either
    // orientation.
    QLinearGradient grad(thumb.topLeft(), horizontal ? thumb.topRight() : thumb.bottomLeft());
    const QColor cap = isEnabled() ? QColor(200, 204, 210) : QColor(170, 170, 170);
    grad.setColorAt(0.0, cap.lighter(115));
    grad.setColorAt(0.5, cap);
    grad.setColorAt(1.0, cap.darker(135));
    p.setBrush(grad);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.drawRoundedRect(thumb, 2, 2);
    // The centre line turns red while the bar has focus, which is the only focus cue drawn.
    p.setPen(QPen(hasFocus() ? QColor(220, 60, 30) : QColor(40, 40, 40), 1));
    const QPointF c = thumb.center();
    if (horizontal)
        p.drawLine(QPointF(c.x(), thumb.top() + 2), QPointF(c.x(), thumb.bottom() - 2));
    else
        p.drawLine(QPointF(thumb.left() + 2, c.y()), QPointF(thumb.right() - 2, c.y()));
}

void TrackBar::mousePressEvent(QMouseEvent* event) {
    // Other buttons go to QWidget, so they neither drag nor page.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint pt = event->position().toPoint();
    const QRect thumb = thumbRect();
    if (thumb.contains(pt)) {
        dragging_ = true;
        const QPoint centre = thumb.center();
        // The pointer's distance from the thumb centre is kept so the thumb does not jump to
        // centre itself under the pointer when the drag starts.
        dragOffset_ = orientation_ == Qt::Horizontal ? pt.x() - centre.x() : pt.y() - centre.y();
        return;
    }
    // A click beside the thumb moves one page towards the click.
    const int target = positionAt(pt);
    // The position moves by one pageSize_ towards the click, not to the clicked value, and
    // setPosition clamps it to the range.
    if (target > position_)
        setPosition(position_ + pageSize_);
    else if (target < position_)
        setPosition(position_ - pageSize_);
}

void TrackBar::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    QPoint pt = event->position().toPoint();
    if (orientation_ == Qt::Horizontal)
        pt.rx() -= dragOffset_;
    else
        pt.ry() -= dragOffset_;
    // Taking dragOffset_ off first makes positionAt see the point where the thumb centre should
    // be.
    setPosition(positionAt(pt));
}

void TrackBar::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left release ends the drag, which matches the button that started it.
    if (event->button() == Qt::LeftButton) dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

void TrackBar::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    // Up and Right both raise the value; on a vertical bar the maximum is at the top, so Up moves
    // the thumb up.
    case Qt::Key_Up:
    case Qt::Key_Right:
        setPosition(position_ + lineSize_);
        break;
    case Qt::Key_Down:
    case Qt::Key_Left:
        setPosition(position_ - lineSize_);
        break;
    case Qt::Key_PageUp:
        setPosition(position_ + pageSize_);
        break;
    case Qt::Key_PageDown:
        setPosition(position_ - pageSize_);
        break;
    case Qt::Key_Home:
        setPosition(min_);
        break;
    case Qt::Key_End:
        setPosition(max_);
        break;
    default:
        // Unhandled keys go on to QWidget, and the early return skips the accept below.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TrackBar::wheelEvent(QWheelEvent* event) {
    // Only the vertical angle delta is read, and partial notches are kept: +250 gives 2 steps and
    // keeps 10, while -130 gives -1 step (the division truncates towards zero) and keeps -10.
    wheelRemainder_ += event->angleDelta().y();
    const int steps = wheelRemainder_ / WheelNotch;
    wheelRemainder_ -= steps * WheelNotch;
    // Each whole notch moves by lineSize_, so a fast wheel that reports several notches in one
    // event jumps several lines at once.
    if (steps != 0) setPosition(position_ + steps * lineSize_);
    event->accept();
}
