/*
 * A proxy style that changes only the radio indicator and the focus rectangle: pixelMetric sizes
 * the indicator, and drawPrimitive sends those two elements to private painters and passes
 * everything else to the base style. A single shared instance is created on first use.
 */
#include "platform/RadioIndicatorStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>

namespace {
constexpr int IndicatorSize = 15; // px, the ring included
constexpr qreal DotRadius = 3.5;  // px
constexpr qreal FocusRadius = 2;  // px, the focus mark's corners
const QColor RingColour{0x8e, 0xa0, 0xb4};
const QColor DotColour{0x14, 0x20, 0x2c};
} // namespace

QStyle* RadioIndicatorStyle::instance() {
    // QPointer turns null if the style is deleted, so a later call builds a new one; parenting to
    // qApp ends it with the application.
    static QPointer<QStyle> style;
    if (!style) {
        style = new RadioIndicatorStyle;
        style->setParent(qApp);
    }
    return style;
}

int RadioIndicatorStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                     const QWidget* widget) const {
    if (metric == PM_ExclusiveIndicatorWidth || metric == PM_ExclusiveIndicatorHeight)
        return IndicatorSize;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void RadioIndicatorStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                        QPainter* painter, const QWidget* widget) const {
    if (element == PE_IndicatorRadioButton)
        drawIndicator(*option, *painter);
    else if (element == PE_FrameFocusRect)
        drawFocusMark(*option, *painter, widget);
    else
        QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void RadioIndicatorStyle::drawIndicator(const QStyleOption& option, QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Insetting by half a pixel puts the 1 px ring on pixel centres, so it stays inside the 15 px
    // rect and draws sharp.
    const QRectF ring = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(RingColour);
    painter.setBrush(Qt::white);
    painter.drawEllipse(ring);
    // The dot is drawn only for a checked button, centred in the ring.
    if (option.state & State_On) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(DotColour);
        painter.drawEllipse(ring.center(), DotRadius, DotRadius);
    }
    painter.restore();
}

// A solid line in the caption's colour around the caption: the caption reads on the face, so
// the mark beside it does too. As the standard style, only after the keyboard moved the focus.
void RadioIndicatorStyle::drawFocusMark(const QStyleOption& option, QPainter& painter,
                                        const QWidget* widget) const {
    // Without State_KeyboardFocusChange nothing is drawn, as when focus came from the mouse.
    if (!(option.state & State_KeyboardFocusChange)) return;
    // The widget's foreground-role colour is used when there is a widget; otherwise the option's
    // window text colour.
    const QColor ink = widget ? widget->palette().color(widget->foregroundRole())
                              : option.palette.color(QPalette::WindowText);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5), FocusRadius,
                            FocusRadius);
    painter.restore();
}
