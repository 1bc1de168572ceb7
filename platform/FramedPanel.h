#pragma once
#include <QColor>
#include <QWidget>

// A panel with a face colour and a one-pixel edge, its corners optionally rounded. It paints
// itself rather than through a style sheet (see WidgetColours.h for why).
class FramedPanel : public QWidget {
public:
    FramedPanel(const QColor& face, const QColor& edge, int cornerRadius, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor face_;
    QColor edge_;
    int cornerRadius_;
};
