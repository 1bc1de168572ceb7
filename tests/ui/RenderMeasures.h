#pragma once
// Measures taken on renders as the user sees them: WCAG contrast of colours, the ink of a
// text or mark against what lies behind it, a picture button's face and caption area.
#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <vector>

namespace RenderMeasures {

// WCAG contrast ratio of two colours: 1 (none) to 21 (black on white).
inline double contrast(const QColor& a, const QColor& b) {
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast of any pixel in `area` of `image` against `background`: the ink of a
// text or mark drawn there (its antialiased edges only lower the figure).
inline double inkContrast(const QImage& image, const QRect& area, const QColor& background) {
    double best = 1.0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, contrast(image.pixelColor(x, y), background));
    return best;
}

// A mark that appears on a render: the strongest contrast of a pixel that changed between the
// render without the mark and the one with it, against what lay there before.
inline double markContrast(const QImage& without, const QImage& with) {
    double best = 1.0;
    const int w = std::min(without.width(), with.width());
    const int h = std::min(without.height(), with.height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                best = std::max(best, contrast(with.pixelColor(x, y), without.pixelColor(x, y)));
    return best;
}

// A picture button's face beside its caption: just inside the border, on the middle row
// where the caption sits (small buttons have their caption almost edge to edge).
inline QColor faceOf(const QImage& button) {
    return button.pixelColor(2, button.height() / 2);
}
inline QRect captionArea(const QImage& button) {
    return QRect(4, 5, button.width() - 8, button.height() - 10);
}

// All of a picture button's face as drawn, row by row from just under its top edge to just
// over its bottom one: the face is a gradient that runs top to bottom, so a column past the
// rounded corners and clear of the caption shows every colour it takes. Columns of such a face
// are alike, so a caption reaching into the column shows as a difference from its twin on the
// other side (see faceColumnsAgree).
constexpr int FaceColumnInset = 5; // px: past the rounded corners' 4 px radius and the border
inline std::vector<QColor> faceRows(const QImage& button, int x = FaceColumnInset) {
    std::vector<QColor> rows;
    for (int y = 1; y < button.height() - 1; ++y)
        rows.push_back(button.pixelColor(x, y));
    return rows;
}
inline bool faceColumnsAgree(const QImage& button) {
    return faceRows(button) == faceRows(button, button.width() - 1 - FaceColumnInset);
}

// The ink of a caption: the pixel of the caption area that stands out most from the face.
inline QColor captionInk(const QImage& button, const QColor& face) {
    const QRect area = captionArea(button);
    QColor ink = face;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (contrast(button.pixelColor(x, y), face) > contrast(ink, face))
                ink = button.pixelColor(x, y);
    return ink;
}

// The weakest contrast of ink against any of the colours.
inline double weakestContrast(const QColor& ink, const std::vector<QColor>& colours) {
    double weakest = 21.0;
    for (const QColor& c : colours)
        weakest = std::min(weakest, contrast(ink, c));
    return weakest;
}

} // namespace RenderMeasures
