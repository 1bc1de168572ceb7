/*
 * Paints a round lamp as a radial gradient in the active or inactive colour; each colour setter
 * repaints, and setActive repaints only when the state changes.
 */
#include "platform/LedLamp.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

LedLamp::LedLamp(QWidget* parent) : QWidget(parent) {}

void LedLamp::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    update();
}

void LedLamp::setActiveColor(const QColor& c) {
    activeColor_ = c;
    update();
}

void LedLamp::setInactiveColor(const QColor& c) {
    inactiveColor_ = c;
    update();
}

void LedLamp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The circle is 2 px under the shorter side and centred: a 16×16 widget draws a 14 px circle
    // at (1, 1).
    const double d = std::min(width(), height()) - 2.0;
    const QRectF r((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    const QColor base = active_ ? activeColor_ : inactiveColor_;
    // A highlight up and left of the centre makes the lamp look domed.
    QRadialGradient grad(r.center(), d / 2.0, r.center() - QPointF(d / 6.0, d / 6.0));
    // A lit lamp gets a brighter highlight (170 against 130).
    grad.setColorAt(0.0, base.lighter(active_ ? 170 : 130));
    grad.setColorAt(0.7, base);
    grad.setColorAt(1.0, base.darker(160));
    p.setBrush(grad);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.drawEllipse(r);
}
