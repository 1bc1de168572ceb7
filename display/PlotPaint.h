#pragma once
#include <QFontMetrics>
#include <QPainter>
#include <QString>

// Small drawing helpers shared by the plot's drawing files. They keep the pixel rules the
// plot's geometry is stated in: a line from a to b covers a but not b, and a text is placed
// by the top-left corner of its cell.
namespace PlotPaint {

// Axis-parallel line from (x0, y0) up to but excluding (x1, y1); other lines are drawn whole.
inline void line(QPainter& p, int x0, int y0, int x1, int y1) {
    if (x0 == x1 && y0 == y1) return;
    if (x0 == x1) {
        p.drawLine(x0, y0, x1, y1 + (y1 > y0 ? -1 : 1));
    } else if (y0 == y1) {
        p.drawLine(x0, y0, x1 + (x1 > x0 ? -1 : 1), y1);
    } else {
        p.drawLine(x0, y0, x1, y1);
    }
}

// Text with its cell's top-left corner at (x, y), in the painter's font and pen.
inline void textOut(QPainter& p, int x, int y, const QString& text) {
    p.drawText(x, y + QFontMetrics(p.font()).ascent(), text);
}

} // namespace PlotPaint
