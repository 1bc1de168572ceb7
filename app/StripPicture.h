#pragma once
#include <QPixmap>
#include <QWidget>

// A picture control: shows its picture scaled to its size. A strip's background is one;
// lighting a strip copies another picture into it (assign), as the lit and the normal
// backgrounds are kept in hidden pictures of their own.
class StripPicture : public QWidget {
    Q_OBJECT
public:
    explicit StripPicture(QWidget* parent = nullptr);

    const QPixmap& picture() const { return picture_; }
    void setPicture(const QPixmap& picture);
    // Copies other's picture into this one.
    void assign(const StripPicture& other) { setPicture(other.picture()); }

    static constexpr int CornerRadius = 4; // px, of the strip's frame and its background

    // A strip background drawn by us: a vertical gradient from top to bottom in a rounded
    // rectangle, of the given size.
    static QPixmap stripBackground(QSize size, const QColor& top, const QColor& bottom);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
};
