#pragma once
#include <QWidget>

// A slider drawn by us, with the change rule the forms depend on:
// - setPosition(v) returns at once when v equals the current position;
// - otherwise v is clamped to min..max, stored, and changed() is emitted, also when the
//   clamped value equals the old position (typing 15 dB into a fader that already stands at
//   +12 dB sends the gain once more);
// - the user's moves (arrow, page, Home/End keys, wheel, mouse) go through the same rule.
// A vertical bar has its maximum at the top, as a fader does.
class TrackBar : public QWidget {
    Q_OBJECT
public:
    explicit TrackBar(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    int minimum() const { return min_; }
    int maximum() const { return max_; }
    // Sets both limits (max below min becomes min); a position outside is clamped quietly.
    void setRange(int min, int max);
    void setMinimum(int min) { setRange(min, max_ < min ? min : max_); }
    void setMaximum(int max) { setRange(min_ > max ? max : min_, max); }

    int position() const { return position_; }
    void setPosition(int value);

    // Step of a Page Up/Down key or a click on the groove beside the thumb.
    int pageSize() const { return pageSize_; }
    void setPageSize(int size) { pageSize_ = size < 1 ? 1 : size; }
    // Step of an arrow key or a wheel notch.
    int lineSize() const { return lineSize_; }
    void setLineSize(int size) { lineSize_ = size < 1 ? 1 : size; }

    Qt::Orientation orientation() const { return orientation_; }
    void setOrientation(Qt::Orientation orientation);

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // Position under a point of the widget (thumb centre placed there), clamped to the range.
    int positionAt(QPoint point) const;
    // Thumb rectangle for the current position.
    QRect thumbRect() const;

    QSize sizeHint() const override;

signals:
    // The change event: emitted after every accepted setPosition(), see above.
    void changed(int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int travel() const;     // pixels the thumb centre can move
    int thumbStart() const; // first pixel of the travel along the axis
    int pixelOf(int position) const;

    Qt::Orientation orientation_;
    int min_ = 0;
    int max_ = 10;
    int position_ = 0;
    int pageSize_ = 2;
    int lineSize_ = 1;
    int tag_ = 0;
    bool dragging_ = false;
    int dragOffset_ = 0;     // pointer offset from the thumb centre when the drag began
    int wheelRemainder_ = 0; // angle delta not yet turned into steps
};
