#pragma once
#include <QProxyStyle>

// Radio buttons drawn to read on the dark faces of the dialogs and the EQ windows: a dark dot
// on white in a light blue-grey ring, larger than the standard one, and a focus mark drawn
// solid in the button's own text colour. The standard style draws the dot in the text colour
// (white or yellow there, on the indicator's white base) and the focus mark as a faint tint
// of the highlight colour; on those faces neither could be seen.
class RadioIndicatorStyle : public QProxyStyle {
public:
    // The one style object every radio button shares, kept for the application's life.
    static QStyle* instance();

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;

private:
    void drawIndicator(const QStyleOption& option, QPainter& painter) const;
    void drawFocusMark(const QStyleOption& option, QPainter& painter, const QWidget* widget) const;
};
