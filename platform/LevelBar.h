#pragma once
#include <QColor>
#include <QWidget>

#include <array>

// A segmented level meter. The position is clamped to min..max (0..100 unless set);
// setting the position it already holds does nothing. The bar is split into three colour
// zones: percent1 of the segments from the low end, then percent2, then the rest. Each zone
// has an unlit and a lit colour. Vertical bars fill from the bottom, horizontal from the left.
// With a single segment the bar is a lamp (the limit indicators: 0 = off, 100 = lit).
class LevelBar : public QWidget {
    Q_OBJECT
public:
    explicit LevelBar(Qt::Orientation orientation = Qt::Vertical, QWidget* parent = nullptr);

    int minimum() const { return min_; }
    int maximum() const { return max_; }
    void setRange(int min, int max);

    int position() const { return position_; }
    void setPosition(int value);

    int percent1() const { return percent1_; }
    int percent2() const { return percent2_; }
    void setPercent1(int percent);
    void setPercent2(int percent);

    // zone 0..2; off = unlit segment colour, on = lit.
    void setZoneColors(int zone, const QColor& off, const QColor& on);
    QColor zoneColor(int zone, bool lit) const;

    // Segment length along the axis and the gap between segments, in pixels.
    void setSegmentSize(int px);
    void setSpacing(int px);

    Qt::Orientation orientation() const { return orientation_; }
    void setOrientation(Qt::Orientation orientation);

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // Segments that fit the widget's length.
    int segmentCount() const;
    // Lit segments for the current position.
    int litSegments() const { return litSegments(position_, min_, max_, segmentCount()); }

    // Segments lit for a position: the share of the range, rounded to the nearest segment.
    static int litSegments(int position, int min, int max, int segments);
    // Zone of segment index (0 = low end) among `segments`.
    static int zoneOf(int index, int segments, int percent1, int percent2);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Zone {
        QColor off;
        QColor on;
    };

    Qt::Orientation orientation_;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int percent1_ = 60;
    int percent2_ = 30;
    int segmentSize_ = 3;
    int spacing_ = 1;
    int tag_ = 0;
    std::array<Zone, 3> zones_;
};
