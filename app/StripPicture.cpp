/*
 * Shows a pixmap stretched over the widget and builds rounded gradient strip backgrounds.
 * setPicture stores the pixmap and schedules a repaint; an empty pixmap paints nothing.
 */
#include "app/StripPicture.h"

#include <QLinearGradient>
#include <QPainter>

StripPicture::StripPicture(QWidget* parent) : QWidget(parent) {
    // Clicks pass through to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StripPicture::setPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

QPixmap StripPicture::stripBackground(QSize size, const QColor& top, const QColor& bottom) {
    QPixmap pixmap(size);
    // The transparent fill keeps the corners outside the rounded rectangle see-through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), CornerRadius, CornerRadius);
    return pixmap;
}

void StripPicture::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    QPainter p(this);
    p.drawPixmap(rect(), picture_);
}
