#pragma once
#include <QColor>
#include <QWidget>

// A filled shape of the block diagram drawn by us: a rectangle or a rounded rectangle with
// a fill colour and an outline of a given colour and width. It takes no mouse input, so a
// click on it reaches its parent.
class DiagramShape : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Rectangle, RoundRect };

    DiagramShape(Kind kind, const QColor& fill, const QColor& pen, int penWidth,
                 QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind kind_;
    QColor fill_;
    QColor pen_;
    int penWidth_;
};
