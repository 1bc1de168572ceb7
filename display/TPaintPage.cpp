/*
 * Places an off-screen page and fits its image to that size.
 */
#include "display/TPaintPage.h"

#include <algorithm>

void TPaintPage::SetBounds(int left, int top, int right, int bottom) {
    const int w = std::max(0, right - left);
    const int h = std::max(0, bottom - top);
    dest_ = QRect(left, top, w, h);
    // When the size is unchanged, the image and its drawing are kept and only the destination
    // moves.
    if (image_.width() == w && image_.height() == h) return;
    // A zero side leaves a null image, so isEmpty is true and Clear does nothing.
    if (w == 0 || h == 0)
        image_ = QImage();
    else
        image_ = QImage(w, h, QImage::Format_RGB32);
}

void TPaintPage::Clear(PlotColor color) {
    if (!image_.isNull()) image_.fill(toQColor(color));
}
