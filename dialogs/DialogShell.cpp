/*
 * Base dialog that gives each small dialog a fixed size, Enter/Escape keys, white text and the
 * dark background. It also re-captions the window and its controls from the Translator on every
 * show. Derived dialogs build their controls with makeButton or addButton and extend FormShow.
 * texts_ and captions_ are held by reference, so both must outlive the dialog.
 */
#include "dialogs/DialogShell.h"

#include "dialogs/DialogArt.h"
#include "dialogs/DialogKeys.h"
#include "platform/BitmapButton.h"
#include "platform/RadioIndicatorStyle.h"
#include "platform/WidgetColours.h"
#include "platform/WindowPlacement.h"

#include <QEvent>
#include <QPainter>
#include <QRadioButton>

DialogShell::DialogShell(const char* objectName, QSize clientSize, const char* captionKey,
                         std::span<const ControlCaption> captions, const Translator& texts,
                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      texts_(texts), captionKey_(captionKey), captions_(captions) {
    // This must precede DialogKeys::attach, which looks up the dialog's key row by objectName when
    // called.
    setObjectName(objectName);
    setFixedSize(clientSize);
    // The title is set again in FormShow on each show, so a language change takes effect.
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
            radio->setStyle(RadioIndicatorStyle::instance());
    return QDialog::event(event);
}

void DialogShell::showEvent(QShowEvent* event) {
    // Captions are set before centring and before the base show, so the first frame shows current
    // texts.
    FormShow();
    WindowPlacement::CentreOnScreen(*this);
    QDialog::showEvent(event);
}

void DialogShell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Only the background is painted; children paint themselves on top.
    DialogArt::paintBackground(p, rect());
}
