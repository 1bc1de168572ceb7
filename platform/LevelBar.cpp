/*
 * Draws a segmented meter inside a 1 px black border. segmentCount fits segments of segmentSize
 * plus spacing into the length, litSegments rounds the position's share of the range to a segment
 * count, and zoneOf picks each segment's colour zone from percent1 and percent2. Setters clamp
 * their inputs and repaint; the static helpers take every input as an argument.
 */
#include "platform/LevelBar.h"

#include <QPainter>

#include <algorithm>

LevelBar::LevelBar(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), orientation_(orientation) {
    zones_[0] = {QColor(0, 128, 0), QColor(0, 255, 0)};     // green / lime
    zones_[1] = {QColor(128, 128, 0), QColor(255, 255, 0)}; // olive / yellow
    zones_[2] = {QColor(128, 0, 0), QColor(255, 0, 0)};     // maroon / red
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LevelBar::setRange(int min, int max) {
    if (max < min) max = min;
    min_ = min;
    max_ = max;
    position_ = std::clamp(position_, min_, max_);
    update();
}

void LevelBar::setPosition(int value) {
    value = std::clamp(value, min_, max_);
    if (value == position_) return;
    position_ = value;
    update();
}

void LevelBar::setPercent1(int percent) {
    percent1_ = std::clamp(percent, 0, 100);
    update();
}

void LevelBar::setPercent2(int percent) {
    percent2_ = std::clamp(percent, 0, 100);
    update();
}

void LevelBar::setZoneColors(int zone, const QColor& off, const QColor& on) {
    if (zone < 0 || zone >= int(zones_.size())) return;
    zones_[zone] = {off, on};
    update();
}

QColor LevelBar::zoneColor(int zone, bool lit) const {
    const Zone& z = zones_[std::clamp(zone, 0, int(zones_.size()) - 1)];
    return lit ? z.on : z.off;
}

void LevelBar::setSegmentSize(int px) {
    segmentSize_ = std::max(1, px);
    update();
}

void LevelBar::setSpacing(int px) {
    spacing_ = std::max(0, px);
    update();
}

void LevelBar::setOrientation(Qt::Orientation orientation) {
    orientation_ = orientation;
    updateGeometry();
    update();
}

QSize LevelBar::sizeHint() const {
    return orientation_ == Qt::Vertical ? QSize(12, 120) : QSize(120, 12);
}

int LevelBar::segmentCount() const {
    const int length = (orientation_ == Qt::Vertical ? height() : width()) - 2;
    // Adding one spacing counts the last segment, which needs no gap after it: a 120 px tall bar
    // has length 118, so (118 + 1) / (3 + 1) = 29 segments.
    return std::max(1, (length + spacing_) / (segmentSize_ + spacing_));
}

int LevelBar::litSegments(int position, int min, int max, int segments) {
    if (max <= min || segments <= 0) return 0;
    const long long share = static_cast<long long>(std::clamp(position, min, max) - min) * segments;
    const long long span = max - min;
    // Rounds half up in integers: position 50 of 0..100 over 7 segments gives share 350 and span
    // 100, so (700 + 100) / 200 = 4 segments are lit.
    return static_cast<int>((share * 2 + span) / (span * 2));
}

int LevelBar::zoneOf(int index, int segments, int percent1, int percent2) {
    if (segments <= 0) return 0;
    // The zone is taken at the segment's centre, as a share of the bar in percent.
    const double at = (index + 0.5) * 100.0 / segments;
    if (at < percent1) return 0;
    // With 10 segments and 60/30, segment 5 (centre at 55 %) is zone 0, segment 6 (65 %) is zone
    // 1, and segment 9 (95 %) is zone 2.
    if (at < percent1 + percent2) return 1;
    return 2;
}

void LevelBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const int n = segmentCount();
    const int lit = litSegments();
    const bool vertical = orientation_ == Qt::Vertical;
    const int length = (vertical ? height() : width()) - 2;
    const int cross = (vertical ? width() : height()) - 2;
    // Spread the segments over the whole length so the bar has no empty end.
    const double pitch = double(length + spacing_) / n;
    for (int i = 0; i < n; ++i) {
        // Positions come from the fractional pitch, so rounding spreads over all segments: 29
        // segments over 119 px give a pitch of about 4.10, and segment 0 spans 1..4 (3 px).
        const int start = 1 + static_cast<int>(i * pitch);
        const int end = 1 + static_cast<int>((i + 1) * pitch) - spacing_;
        const int size = std::max(1, end - start);
        const QColor c = zoneColor(zoneOf(i, n, percent1_, percent2_), i < lit);
        const QColor shown =
            isEnabled() ? c : QColor(qGray(c.rgb()), qGray(c.rgb()), qGray(c.rgb()));
        // Vertical bars count from the bottom, so start is measured up from the lower edge.
        if (vertical)
            p.fillRect(1, height() - start - size, cross, size, shown);
        else
            p.fillRect(start, 1, size, cross, shown);
    }
}
