#pragma once
#include "display/PlotTypes.h"

#include <QImage>
#include <QRect>

// One off-screen area of the plot: an image that is drawn into and then copied onto the
// control at its destination rectangle.
class TPaintPage {
public:
    TPaintPage() = default;

    // Sizes the image to right - left by bottom - top (never negative) and places it at
    // (left, top) on the control.
    void SetBounds(int left, int top, int right, int bottom);
    void SetBounds(const QRect& r) {
        SetBounds(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    }
    // Fills the whole page with a colour.
    void Clear(PlotColor color);
    // The font the page's texts are written in.
    void SetFont(const PlotFont& font) { font_ = font; }
    const PlotFont& font() const { return font_; }

    QImage& image() { return image_; }
    const QImage& image() const { return image_; }
    // Where the page lies on the control.
    const QRect& dest() const { return dest_; }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    // An empty page (zero width or height) is never drawn into.
    bool isEmpty() const { return image_.isNull(); }

private:
    QImage image_;
    QRect dest_;
    PlotFont font_;
};
