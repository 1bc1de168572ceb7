#pragma once
#include <QColor>
#include <QWidget>

// A round indicator lamp: lit in its active colour, dark in its inactive colour.
class LedLamp : public QWidget {
    Q_OBJECT
public:
    explicit LedLamp(QWidget* parent = nullptr);

    bool isActive() const { return active_; }
    void setActive(bool active);

    QColor activeColor() const { return activeColor_; }
    QColor inactiveColor() const { return inactiveColor_; }
    void setActiveColor(const QColor& c);
    void setInactiveColor(const QColor& c);

    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool active_ = false;
    QColor activeColor_{0, 255, 0};
    QColor inactiveColor_{0, 70, 0};
};
