#pragma once
#include <QTimer>
#include <QWidget>

#include <functional>

// A pair of spin arrows drawn by us, with the change request the forms are built around.
// Every request to move the position, from an arrow (mouse or Up/Down key) or from
// setPosition() with a different value, first calls the changing handler with the requested
// value and a direction: Up when the request is above the position, Down when below, None
// when it lies above max going up or below min going down. The handler may refuse the move
// through `allow`; otherwise, after it returns, the request takes effect, clamped to min..max.
// The position is only a trigger for most forms: they step their own value in the handler.
class UpDown : public QWidget {
    Q_OBJECT
public:
    enum class Direction { None = 0, Up = 1, Down = 2 };
    using ChangingExHandler =
        std::function<void(UpDown& sender, bool& allow, int newValue, Direction direction)>;

    explicit UpDown(QWidget* parent = nullptr);

    int minimum() const { return min_; }
    int maximum() const { return max_; }
    void setRange(int min, int max);

    int position() const { return position_; }
    // A request from code: nothing happens when value equals the position.
    void setPosition(int value);

    int increment() const { return increment_; }
    void setIncrement(int step) { increment_ = step < 1 ? 1 : step; }

    // The vertical look has the up arrow on top; the horizontal one has it on the right.
    Qt::Orientation orientation() const { return orientation_; }
    void setOrientation(Qt::Orientation orientation);

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    void setOnChangingEx(ChangingExHandler handler) { onChangingEx_ = std::move(handler); }

    // What a click on the up or the down arrow does.
    void stepUp() { request(position_ + increment_, +1); }
    void stepDown() { request(position_ - increment_, -1); }

    // Arrow under a point of the widget: Up or Down (None outside).
    Direction arrowAt(QPoint point) const;

    QSize sizeHint() const override;

signals:
    // Emitted after the position has changed.
    void changed(int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void request(int newValue, int delta);
    void repeatStep();

    Qt::Orientation orientation_ = Qt::Vertical;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int increment_ = 1;
    int tag_ = 0;
    Direction held_ = Direction::None; // arrow held down by the mouse
    QTimer repeat_;
    ChangingExHandler onChangingEx_;
};
