/*
 * Draws two spin arrows and turns clicks, a held mouse button and arrow keys into step requests.
 * Every request, including one from setPosition, goes through request(), which works out a
 * direction, lets the changing handler veto it, then clamps, stores and emits changed() only on a
 * real change. A held arrow is kept in held_ and repeated by the repeat_ timer: one step on the
 * press, another after RepeatDelayMs, then one every RepeatIntervalMs until the release or until
 * the widget is disabled.
 */
#include "platform/UpDown.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>

namespace {
constexpr int RepeatDelayMs = 400;   // hold time before an arrow starts repeating
constexpr int RepeatIntervalMs = 60; // time between repeated steps
} // namespace

UpDown::UpDown(QWidget* parent) : QWidget(parent) {
    // TabFocus lets the keys reach the arrows after tabbing to them; a click does not take focus.
    setFocusPolicy(Qt::TabFocus);
    // The timer keeps firing until it is stopped, so repeatStep runs again and again while an
    // arrow is held.
    repeat_.setSingleShot(false);
    connect(&repeat_, &QTimer::timeout, this, &UpDown::repeatStep);
}

// Like TrackBar, this clamps the position quietly: neither the handler nor changed() is called.
void UpDown::setRange(int min, int max) {
    if (max < min) max = min;
    min_ = min;
    max_ = max;
    position_ = std::clamp(position_, min_, max_);
    update();
}

void UpDown::setOrientation(Qt::Orientation orientation) {
    orientation_ = orientation;
    updateGeometry();
    update();
}

void UpDown::setPosition(int value) {
    if (value == position_) return;
    // The delta only carries the sign of the request into request(), which derives the direction
    // from it.
    request(value, value - position_);
}

void UpDown::request(int newValue, int delta) {
    Direction direction = Direction::None;
    // Example: with max 100 and the position at 100, stepUp asks for 101 with delta +1, so the
    // handler sees None; the clamp then keeps 100 and nothing is emitted.
    if ((newValue > max_ && delta > 0) || (newValue < min_ && delta < 0))
        direction = Direction::None;
    else if (delta > 0)
        direction = Direction::Up;
    else if (delta < 0)
        direction = Direction::Down;

    bool allow = true;
    // The handler gets the unclamped value, so it can see a request beyond the range and step its
    // own value instead.
    if (onChangingEx_) onChangingEx_(*this, allow, newValue, direction);
    if (!allow) return;
    // The request wins over any position the handler set meanwhile.
    const int old = position_;
    // old is read after the handler, so a position the handler set is compared against and then
    // overwritten by the clamped request.
    position_ = std::clamp(newValue, min_, max_);
    if (position_ != old) {
        update();
        emit changed(position_);
    }
}

UpDown::Direction UpDown::arrowAt(QPoint point) const {
    if (!rect().contains(point)) return Direction::None;
    if (orientation_ == Qt::Vertical)
        return point.y() < height() / 2 ? Direction::Up : Direction::Down;
    // The horizontal form has its up arrow in the right half; for width 32, x = 16 already counts
    // as Up.
    return point.x() >= width() / 2 ? Direction::Up : Direction::Down;
}

QSize UpDown::sizeHint() const {
    return orientation_ == Qt::Vertical ? QSize(16, 21) : QSize(32, 16);
}

void UpDown::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool vertical = orientation_ == Qt::Vertical;
    // With an odd size, the up half gets the extra pixel horizontally (width 33 gives 16 for down
    // and 17 for up) and the down half gets it vertically.
    const QRect upRect = vertical ? QRect(0, 0, width(), height() / 2)
                                  : QRect(width() / 2, 0, width() - width() / 2, height());
    const QRect downRect = vertical ? QRect(0, height() / 2, width(), height() - height() / 2)
                                    : QRect(0, 0, width() / 2, height());
    const QColor arrow = isEnabled() ? QColor(20, 20, 20) : QColor(150, 150, 150);

    auto drawHalf = [&](const QRect& r, bool pressed, bool up) {
        const QColor face = pressed ? QColor(170, 175, 185) : QColor(225, 228, 232);
        p.setPen(QPen(QColor(110, 110, 110), 1));
        p.setBrush(face);
        p.drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
        // A pressed half nudges its arrow by half a pixel, so it looks pushed in.
        const QPointF c = QRectF(r).center() + (pressed ? QPointF(0.5, 0.5) : QPointF());
        // The triangle scales with the half: a 16 x 10 half gives s = max(2, 2.5) = 2.5, a base of
        // 5 px and a height of 2.5 px.
        const double s = std::max(2.0, std::min(r.width(), r.height()) / 4.0);
        QPolygonF tri;
        if (vertical) {
            const double dir = up ? -1.0 : 1.0;
            tri << QPointF(c.x() - s, c.y() - dir * s / 2)
                << QPointF(c.x() + s, c.y() - dir * s / 2) << QPointF(c.x(), c.y() + dir * s / 2);
        } else {
            const double dir = up ? 1.0 : -1.0;
            tri << QPointF(c.x() - dir * s / 2, c.y() - s)
                << QPointF(c.x() - dir * s / 2, c.y() + s) << QPointF(c.x() + dir * s / 2, c.y());
        }
        p.setPen(Qt::NoPen);
        p.setBrush(arrow);
        p.drawPolygon(tri);
    };
    drawHalf(upRect, held_ == Direction::Up, true);
    drawHalf(downRect, held_ == Direction::Down, false);
}

void UpDown::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press outside both halves returns here and starts no repeat.
    held_ = arrowAt(event->position().toPoint());
    if (held_ == Direction::None) return;
    update();
    if (held_ == Direction::Up)
        stepUp();
    else
        stepDown();
    // start() also resets the interval to the delay, which repeatStep had set to the repeat
    // interval during the previous hold.
    repeat_.start(RepeatDelayMs);
}

void UpDown::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        repeat_.stop();
        held_ = Direction::None;
        update();
    }
    QWidget::mouseReleaseEvent(event);
}

void UpDown::repeatStep() {
    if (held_ == Direction::None) {
        repeat_.stop();
        return;
    }
    // After the first timeout the timer keeps its new interval, so later steps come every 60 ms.
    repeat_.setInterval(RepeatIntervalMs);
    if (held_ == Direction::Up)
        stepUp();
    else
        stepDown();
}

void UpDown::keyPressEvent(QKeyEvent* event) {
    const bool vertical = orientation_ == Qt::Vertical;
    const int key = event->key();
    // Only the arrow keys along the orientation step; for example, Left and Right on a vertical
    // pair go on to QWidget.
    if (key == (vertical ? Qt::Key_Up : Qt::Key_Right))
        stepUp();
    else if (key == (vertical ? Qt::Key_Down : Qt::Key_Left))
        stepDown();
    else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void UpDown::changeEvent(QEvent* event) {
    // Disabling the widget mid-hold stops the repeat, which a release might otherwise never do.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        repeat_.stop();
        held_ = Direction::None;
    }
    // Every change, not only the enabled state, repaints, so the arrow colour follows isEnabled().
    update();
    QWidget::changeEvent(event);
}
