/*
 * Shows a message in a fixed-size box: a centred, word-wrapped, selectable white label, an 'i'
 * badge painted over the dialog art, and an OK button that accepts. showMessage puts the text in
 * the label and runs the box modally through Environment. Each showing captions the title and
 * button from DialogServices translations, then centres the window on screen before QDialog's own
 * show handling.
 */
#include "dialogs/TfmInformation.h"

#include "dialogs/DialogArt.h"
#include "dialogs/DialogKeys.h"
#include "platform/BitmapButton.h"
#include "platform/Environment.h"
#include "platform/PlainTextCopy.h"
#include "platform/WidgetColours.h"
#include "platform/WindowPlacement.h"

#include <QLabel>
#include <QPainter>

TfmInformation* fmInformation = nullptr;

namespace {
constexpr int FormWidth = 265;  // px, client area
constexpr int FormHeight = 174; // px
const QRect BadgeRect(18, 34, 44, 44);
} // namespace

TfmInformation::TfmInformation(DialogServices& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      services_(services) {
    setObjectName("fmInformation");
    DialogKeys::attach(*this);
    setFixedSize(FormWidth, FormHeight);

    lbMessage = new QLabel(this);
    lbMessage->setObjectName("lbMessage");
    lbMessage->setGeometry(70, 16, 185, 92);
    lbMessage->setAlignment(Qt::AlignCenter);
    lbMessage->setWordWrap(true);
    PlainTextCopy::makeSelectable(*lbMessage);
    WidgetColours::setText(*lbMessage, Qt::white);
    QFont f("Times New Roman");
    f.setBold(true);
    f.setPixelSize(15);
    lbMessage->setFont(f);

    btnOK = new BitmapButton(this);
    btnOK->setObjectName("btnOK");
    btnOK->setGeometry((FormWidth - 90) / 2, 124, 90, 30);
    connect(btnOK, &BitmapButton::clicked, this, &TfmInformation::btnOKClick);
}

int TfmInformation::showMessage(const QString& text, QWidget* asker) {
    lbMessage->setText(text);
    // The result of the environment's modal run is returned to the caller as it stands.
    return asker ? Environment::get().runModalFor(*asker, *this)
                 : Environment::get().runModal(*this);
}

void TfmInformation::FormShow() {
    setWindowTitle(services_.Translate("SID_INFO_TITLE"));
    btnOK->setCaption(services_.Translate("SID_EXIT_OK"));
}

void TfmInformation::btnOKClick() {
    accept();
}

void TfmInformation::showEvent(QShowEvent* event) {
    // The captions are set before centring and before QDialog handles the show, so the window
    // appears already translated.
    FormShow();
    WindowPlacement::CentreOnScreen(*this);
    QDialog::showEvent(event);
}

// The base paint is not called: the background art is painted over the whole client rect, with the
// badge drawn on top.
void TfmInformation::paintEvent(QPaintEvent*) {
    QPainter p(this);
    DialogArt::paintBackground(p, rect());
    DialogArt::paintBadge(p, BadgeRect, 'i');
}
