#include "dialogs/DialogShell.h"

#include "dialogs/DialogArt.h"
#include "dialogs/DialogKeys.h"
#include "platform/BitmapButton.h"
#include "platform/WindowPlacement.h"

#include <QPainter>

DialogShell::DialogShell(const char* objectName, QSize clientSize, const char* captionKey,
                         std::span<const ControlCaption> captions, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      captionKey_(captionKey), captions_(captions) {
    setObjectName(objectName);
    setFixedSize(clientSize);
    setWindowTitle(ControlCaptions::textOf(captionKey));
    setStyleSheet("QLabel, QRadioButton, QCheckBox, QGroupBox { color: white; }");
    DialogKeys::attach(*this);
}

void DialogShell::FormShow() {
    setWindowTitle(ControlCaptions::textOf(captionKey_));
    ControlCaptions::apply(*this, captions_);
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
