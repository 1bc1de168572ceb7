/*
 * Draws a fixed-axis line plot: a dark background, a grid of GridDivisions by GridDivisions cells
 * labelled on the left and bottom, then each channel's points joined in order. plotArea sets the
 * inner rectangle from the margins and the width of the last X label, and toWidget maps values
 * into it; both are worked out again at each paint and each call. Channels are kept in order of
 * addition and indexed from 0; every change calls update().
 */
#include "platform/XYPlot.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
constexpr int MarginLeft = 34;   // px, room for the Y scale
constexpr int MarginBottom = 18; // px, room for the X scale
constexpr int MarginTop = 6;     // px
// The right margin is a minimum; plotArea widens it when the last X label would be cut off.
constexpr int MarginRight = 8;   // px, at least; more when the last X label needs it
constexpr int LabelGap = 2;      // px between the last X label and the widget's edge
constexpr int LabelPixelSize = 9;
constexpr int GridDivisions = 6;
const QColor Background(0x1a, 0x1a, 0x1a);
const QColor GridColor(0x50, 0x50, 0x50);

bool finite(QPointF p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}
} // namespace

XYPlot::XYPlot(QWidget* parent) : QWidget(parent) {}

void XYPlot::setXAxis(double min, double span) {
    xMin_ = min;
    // A span of zero or less becomes 1, so toWidget never divides by zero.
    xSpan_ = span > 0.0 ? span : 1.0;
    update();
}

void XYPlot::setYAxis(double min, double span) {
    yMin_ = min;
    ySpan_ = span > 0.0 ? span : 1.0;
    update();
}

int XYPlot::addChannel(const ChannelStyle& style) {
    channels_.push_back({style, {}});
    update();
    // The index is the channel's position in channels_, and it stays valid because channels are
    // never removed.
    return channelCount() - 1;
}

void XYPlot::addXY(int channel, double x, double y) {
    if (channel < 0 || channel >= channelCount()) return;
    channels_[channel].points.emplace_back(x, y);
    update();
}

void XYPlot::deletePoints(int channel, int n) {
    if (channel < 0 || channel >= channelCount() || n <= 0) return;
    auto& pts = channels_[channel].points;
    // n is capped at the channel's size, so a larger n empties it.
    pts.erase(pts.begin(),
              pts.begin() + std::min<std::size_t>(static_cast<std::size_t>(n), pts.size()));
    update();
}

const std::vector<QPointF>& XYPlot::points(int channel) const {
    // A static empty vector lets an unknown channel still return a reference.
    static const std::vector<QPointF> none;
    return channel >= 0 && channel < channelCount() ? channels_[channel].points : none;
}

QFont XYPlot::labelFont() const {
    QFont f = font();
    f.setPixelSize(LabelPixelSize);
    return f;
}

QString XYPlot::xLabel(int division) const {
    return QString::number(xMin_ + xSpan_ * division / GridDivisions, 'f', 1);
}

QRectF XYPlot::plotArea() const {
    // The last X label is centred on the right end of the axis: room for its right half.
    const int half = (QFontMetrics(labelFont()).horizontalAdvance(xLabel(GridDivisions)) + 1) / 2;
    const int right = std::max(MarginRight, half + LabelGap);
    return QRectF(MarginLeft, MarginTop, std::max(1, width() - MarginLeft - right),
                  std::max(1, height() - MarginTop - MarginBottom));
}

QPointF XYPlot::toWidget(QPointF value) const {
    const QRectF area = plotArea();
    // Y is flipped: with yMin 0 and a span of 100, y = 0 lands on the area's bottom and y = 100 on
    // its top.
    return {area.left() + (value.x() - xMin_) / xSpan_ * area.width(),
            area.bottom() - (value.y() - yMin_) / ySpan_ * area.height()};
}

void XYPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Background);
    const QRectF area = plotArea();
    p.setPen(GridColor);
    p.setFont(labelFont());
    // i runs 0..GridDivisions inclusive, so 7 lines are drawn each way, the outer ones on the
    // area's edges.
    for (int i = 0; i <= GridDivisions; ++i) {
        const double fx = area.left() + area.width() * i / GridDivisions;
        const double fy = area.bottom() - area.height() * i / GridDivisions;
        p.setPen(GridColor);
        p.drawLine(QPointF(fx, area.top()), QPointF(fx, area.bottom()));
        p.drawLine(QPointF(area.left(), fy), QPointF(area.right(), fy));
        p.setPen(Qt::white);
        // Each X label is centred in a 40 px box on its grid line and sits 2 px below the area.
        p.drawText(QRectF(fx - 20, area.bottom() + 2, 40, 14), Qt::AlignHCenter | Qt::AlignTop,
                   xLabel(i));
        p.drawText(QRectF(0, fy - 7, MarginLeft - 3, 14), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(yMin_ + ySpan_ * i / GridDivisions, 'f', 1));
    }
    // The clip is set only after the labels, so the scales draw in the margins while curves and
    // markers stay inside the area.
    p.setClipRect(area);
    p.setRenderHint(QPainter::Antialiasing);
    for (const Channel& c : channels_) {
        QPen pen(c.style.color, c.style.width, c.style.line);
        p.setPen(pen);
        QPainterPath path;
        bool open = false;
        for (QPointF pt : c.points) {
            if (!finite(pt)) {
                // A non-finite point ends the current segment, and the next finite point starts a
                // new one with moveTo.
                open = false; // a gap where a point cannot be drawn
                continue;
            }
            const QPointF w = toWidget(pt);
            if (open)
                path.lineTo(w);
            else
                path.moveTo(w);
            open = true;
        }
        p.drawPath(path);
        if (!c.style.markers) continue;
        const double half = c.style.markerSize / 2.0;
        for (QPointF pt : c.points) {
            if (finite(pt))
                p.drawRect(QRectF(toWidget(pt) - QPointF(half, half),
                                  QSizeF(c.style.markerSize, c.style.markerSize)));
        }
    }
}
