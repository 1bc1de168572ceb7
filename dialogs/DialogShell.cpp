#include "dialogs/DialogShell.h"

#include "dialogs/DialogArt.h"
#include "dialogs/DialogKeys.h"
#include "platform/BitmapButton.h"
#include "platform/WidgetColours.h"
#include "platform/WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyleOption>

namespace {

// The dialogs' radio indicators: a dark dot on white in a light blue-grey ring, larger than
// the standard one so the choice reads on the dark face.
class RadioIndicatorStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_ExclusiveIndicatorWidth || metric == PM_ExclusiveIndicatorHeight)
            return IndicatorSize;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_IndicatorRadioButton) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF ring = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->setPen(RingColour);
        painter->setBrush(Qt::white);
        painter->drawEllipse(ring);
        if (option->state & State_On) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(DotColour);
            painter->drawEllipse(ring.center(), DotRadius, DotRadius);
        }
        painter->restore();
    }

private:
    static constexpr int IndicatorSize = 15; // px, the ring included
    static constexpr qreal DotRadius = 3.5;  // px
    static inline const QColor RingColour{0x8e, 0xa0, 0xb4};
    static inline const QColor DotColour{0x14, 0x20, 0x2c};
};

// One style object serves every dialog's radio buttons for the application's life.
QStyle* radioIndicatorStyle() {
    static QPointer<QStyle> style;
    if (!style) {
        style = new RadioIndicatorStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

DialogShell::DialogShell(const char* objectName, QSize clientSize, const char* captionKey,
                         std::span<const ControlCaption> captions, const Translator& texts,
                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      texts_(texts), captionKey_(captionKey), captions_(captions) {
    setObjectName(objectName);
    setFixedSize(clientSize);
    setWindowTitle(ControlCaptions::textOf(texts_, captionKey));
    // White texts on the dark face (the palette, not a style sheet: see WidgetColours.h).
    WidgetColours::setText(*this, Qt::white);
    DialogKeys::attach(*this);
}

void DialogShell::FormShow() {
    setWindowTitle(ControlCaptions::textOf(texts_, captionKey_));
    ControlCaptions::apply(*this, texts_, captions_);
}

BitmapButton* DialogShell::makeButton(const char* name, const QRect& geometry) {
    auto* b = new BitmapButton(this);
    b->setObjectName(name);
    b->setGeometry(geometry);
    return b;
}

bool DialogShell::event(QEvent* event) {
    // The dialog is polished once its controls are built, before any of them is drawn.
    if (event->type() == QEvent::Polish)
        for (QRadioButton* radio : findChildren<QRadioButton*>())
            radio->setStyle(radioIndicatorStyle());
    return QDialog::event(event);
}

void DialogShell::showEvent(QShowEvent* event) {
    FormShow();
    WindowPlacement::CentreOnScreen(*this);
    QDialog::showEvent(event);
}

void DialogShell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    DialogArt::paintBackground(p, rect());
}
