/*
 * Paints a rectangle or a rounded rectangle with the fill, outline colour and width fixed at
 * construction. It ignores mouse events, so clicks pass through to the widget below.
 */
#include "app/DiagramShape.h"

#include <QPainter>

namespace {
constexpr qreal CornerRadius = 6; // px, the rounded rectangle's corners
}

DiagramShape::DiagramShape(Kind kind, const QColor& fill, const QColor& pen, int penWidth,
                           QWidget* parent)
    : QWidget(parent), kind_(kind), fill_(fill), pen_(pen), penWidth_(penWidth) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DiagramShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Antialiasing is turned on only for the rounded kind.
    p.setRenderHint(QPainter::Antialiasing, kind_ == Kind::RoundRect);
    p.setBrush(fill_);
    p.setPen(QPen(pen_, penWidth_));
    // The outline lies inside the widget.
    const qreal half = penWidth_ / 2.0;
    // A pen is centred on the path, so each edge moves in by half the pen width. With width 2,
    // each edge shifts 1 px inward and the whole outline stays inside the widget.
    const QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
    if (kind_ == Kind::RoundRect)
        p.drawRoundedRect(r, CornerRadius, CornerRadius);
    else
        p.drawRect(r);
}
