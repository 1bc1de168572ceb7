/*
 * Builds the fixed-size About box: two bold white labels with the product title and version text,
 * an OK button that accepts the dialog, and a painted background with the front-panel drawing. The
 * box is centred on the screen at every showing.
 */
#include "dialogs/TfmAbout.h"

#include "device/Constants.h"
#include "dialogs/DialogArt.h"
#include "dialogs/DialogKeys.h"
#include "platform/BitmapButton.h"
#include "platform/WidgetColours.h"
#include "platform/WindowPlacement.h"

#include <QLabel>
#include <QPainter>

TfmAbout* fmAbout = nullptr;

namespace {
constexpr int FormWidth = 431;  // px, client area
constexpr int FormHeight = 261; // px
// The front-panel drawing takes the same left and width as the labels, leaving 24 px on each side
// (24 + 383 + 24 = 431).
const QRect PanelRect(24, 24, 383, 96);
} // namespace

TfmAbout::TfmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName("fmAbout");
    DialogKeys::attach(*this);
    setFixedSize(FormWidth, FormHeight);
    setWindowTitle("About");

    QFont f("Arial");
    f.setBold(true);
    f.setPixelSize(14);

    ProductName = new QLabel(QString("Product Name : ") + ProductTitle, this);
    ProductName->setObjectName("ProductName");
    ProductName->setGeometry(24, 140, 383, 24);
    ProductName->setFont(f);
    WidgetColours::setText(*ProductName, Qt::white);

    Version = new QLabel(QString("Version : ") + VersionText, this);
    Version->setObjectName("Version");
    Version->setGeometry(24, 168, 383, 24);
    Version->setFont(f);
    WidgetColours::setText(*Version, Qt::white);

    btnOK = new BitmapButton("OK", this);
    btnOK->setObjectName("btnOK");
    // (431 - 90) / 2 = 170 centres the 90 px button.
    btnOK->setGeometry((FormWidth - 90) / 2, 212, 90, 30);
    connect(btnOK, &BitmapButton::clicked, this, &TfmAbout::btnOKClick);
}

void TfmAbout::btnOKClick() {
    accept();
}

void TfmAbout::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The background is painted first and the panel over it; the labels and the button are child
    // widgets, so they paint on top of both.
    DialogArt::paintBackground(p, rect());
    DialogArt::paintFrontPanel(p, PanelRect);
}

void TfmAbout::showEvent(QShowEvent* event) {
    WindowPlacement::CentreOnScreen(*this);
    QDialog::showEvent(event);
}
