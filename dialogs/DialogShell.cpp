#include "dialogs/DialogShell.h"

#include "dialogs/DialogArt.h"
#include "dialogs/DialogKeys.h"
#include "platform/BitmapButton.h"
#include "platform/WindowPlacement.h"

#include <QPainter>

namespace {
// White texts on the dark face. The style draws a radio's dot in the text colour on the
// indicator's white base, which made the dot white on white; the sheet draws the indicator
// itself, a dark dot on white.
constexpr const char* IndicatorSheet =
    "QLabel, QRadioButton, QCheckBox, QGroupBox { color: white; }"
    "QRadioButton::indicator { width: 13px; height: 13px; border-radius: 7px;"
    " border: 1px solid #8ea0b4; background: white; }"
    "QRadioButton::indicator:checked { background: qradialgradient(cx:0.5, cy:0.5, radius:0.5,"
    " fx:0.5, fy:0.5, stop:0 #14202c, stop:0.5 #14202c, stop:0.6 white, stop:1 white); }";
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
    setStyleSheet(IndicatorSheet);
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

void DialogShell::showEvent(QShowEvent* event) {
    FormShow();
    WindowPlacement::CentreOnScreen(*this);
    QDialog::showEvent(event);
}

void DialogShell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    DialogArt::paintBackground(p, rect());
}
