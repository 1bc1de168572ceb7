/*
 * Paints the small dialogs' pictures with QPainter: a gradient background, a round symbol badge
 * and a front-panel sketch. The badge and panel routines save and restore the painter, so the
 * caller's pen, brush and font survive.
 */
#include "dialogs/DialogArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace DialogArt {

void paintBackground(QPainter& p, const QRect& rect) {
    // The vertical gradient runs from a lighter top to a darker bottom.
    QLinearGradient grad(rect.topLeft(), rect.bottomLeft());
    grad.setColorAt(0.0, QColor(52, 78, 110));
    grad.setColorAt(1.0, QColor(22, 34, 52));
    p.fillRect(rect, grad);
    // A faint band near the top, as on the processor's front panel.
    p.fillRect(QRect(rect.left(), rect.top() + 8, rect.width(), 2), QColor(255, 255, 255, 28));
}

void paintBadge(QPainter& p, const QRect& rect, char symbol) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The 2-px pen is centred on the ellipse edge; insetting by 1 px keeps its outer half inside
    // rect.
    const QRectF r = QRectF(rect).adjusted(1, 1, -1, -1);
    // The focal point sits up and left of centre by a sixth of the size, which places the
    // highlight there.
    QRadialGradient grad(r.center(), r.width() / 2,
                         r.center() - QPointF(r.width() / 6, r.height() / 6));
    // '?' gets orange, and every other symbol blue.
    const QColor base = symbol == '?' ? QColor(230, 150, 30) : QColor(50, 130, 220);
    grad.setColorAt(0.0, base.lighter(150));
    grad.setColorAt(0.8, base);
    grad.setColorAt(1.0, base.darker(150));
    p.setBrush(grad);
    p.setPen(QPen(QColor(255, 255, 255, 200), 2));
    p.drawEllipse(r);
    QFont f("Times New Roman");
    f.setBold(true);
    // Glyph size is 62% of the inset height, e.g. a 32-px rect gives 30 px and an 18-px font after
    // truncation.
    f.setPixelSize(static_cast<int>(r.height() * 0.62));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, QString(QChar(symbol)));
    p.restore();
}

void paintFrontPanel(QPainter& p, const QRect& rect) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A half-pixel inset puts the 1-px outline on pixel centres so it draws sharp.
    const QRectF r = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient face(r.topLeft(), r.bottomLeft());
    face.setColorAt(0.0, QColor(70, 74, 80));
    face.setColorAt(0.5, QColor(38, 40, 44));
    face.setColorAt(1.0, QColor(24, 25, 28));
    p.setBrush(face);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.drawRoundedRect(r, 4, 4);

    // Rack ears with their holes.
    const double ear = r.width() * 0.05;
    p.setBrush(QColor(90, 94, 100));
    p.drawRect(QRectF(r.left(), r.top(), ear, r.height()));
    p.drawRect(QRectF(r.right() - ear, r.top(), ear, r.height()));
    p.setBrush(QColor(20, 20, 20));
    for (double x : {r.left() + ear / 2, r.right() - ear / 2})
        for (double y : {r.top() + r.height() * 0.25, r.bottom() - r.height() * 0.25})
            p.drawEllipse(QPointF(x, y), ear / 4, ear / 4);

    // Display window with the model name.
    const QRectF display(r.left() + ear * 1.8, r.top() + r.height() * 0.22, r.width() * 0.24,
                         r.height() * 0.34);
    p.setBrush(QColor(10, 40, 60));
    p.setPen(QPen(QColor(0, 0, 0), 1));
    p.drawRect(display);
    QFont f("Arial");
    f.setBold(true);
    f.setPixelSize(static_cast<int>(display.height() * 0.55));
    p.setFont(f);
    p.setPen(QColor(90, 220, 255));
    p.drawText(display, Qt::AlignCenter, "ZX417");

    // Eight meter columns: two inputs, six outputs.
    const double meterLeft = display.right() + ear;
    // The width between the display's right edge plus one ear and 1.8 ears from the right is
    // shared equally by eight columns.
    const double meterWidth = (r.right() - ear * 1.8 - meterLeft) / 8.0;
    const int levels[8] = {5, 4, 6, 3, 5, 2, 4, 6};
    for (int m = 0; m < 8; ++m) {
        // The bar is 0.4 of a column wide and offset 0.3, which leaves equal margins on both
        // sides.
        const double x = meterLeft + m * meterWidth + meterWidth * 0.3;
        for (int s = 0; s < 6; ++s) {
            // Segments stack upward from 70% of the height, 9% apart and 6% tall.
            const double y = r.top() + r.height() * 0.70 - s * r.height() * 0.09;
            QColor c =
                s < 4 ? QColor(0, 200, 0) : (s < 5 ? QColor(230, 220, 0) : QColor(230, 40, 30));
            // Segments at or above the column's level are darkened; a level of 3 lights segments 0
            // to 2.
            if (s >= levels[m]) c = c.darker(350);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRect(QRectF(x, y, meterWidth * 0.4, r.height() * 0.06));
        }
    }
    p.restore();
}

} // namespace DialogArt
