/*
 * Asks the user to confirm quitting. The captions are translated at each showing, before the
 * window is centred. OK queues a disconnect command for the device, records the exit as confirmed,
 * accepts and asks the main window to close. Cancel and any other rejection record the exit as not
 * confirmed. The background and a '?' badge are painted.
 */
#include "dialogs/TfmExit.h"

#include "device/McsCodes.h"
#include "device/McsCommands.h"
#include "dialogs/DialogArt.h"
#include "dialogs/DialogKeys.h"
#include "platform/BitmapButton.h"
#include "platform/PlainTextCopy.h"
#include "platform/WidgetColours.h"
#include "platform/WindowPlacement.h"

#include <QLabel>
#include <QPainter>

TfmExit* fmExit = nullptr;

namespace {
constexpr int FormWidth = 265;  // px, client area
constexpr int FormHeight = 174; // px
const QRect BadgeRect(18, 34, 44, 44);
} // namespace

TfmExit::TfmExit(DialogServices& services, CommandSink& sink, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      services_(services), sink_(sink) {
    setObjectName("fmExit");
    DialogKeys::attach(*this);
    setFixedSize(FormWidth, FormHeight);

    lbExit = new QLabel(this);
    lbExit->setObjectName("lbExit");
    lbExit->setGeometry(70, 16, 185, 92);
    lbExit->setAlignment(Qt::AlignCenter);
    lbExit->setWordWrap(true);
    PlainTextCopy::makeSelectable(*lbExit);
    WidgetColours::setText(*lbExit, Qt::white);
    QFont f("Times New Roman");
    f.setBold(true);
    f.setPixelSize(15);
    lbExit->setFont(f);

    btnOK = new BitmapButton(this);
    btnOK->setObjectName("btnOK");
    btnOK->setGeometry(35, 124, 90, 30);
    connect(btnOK, &BitmapButton::clicked, this, &TfmExit::btnOKClick);

    btnCancel = new BitmapButton(this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setGeometry(140, 124, 90, 30);
    connect(btnCancel, &BitmapButton::clicked, this, &TfmExit::btnExitClick);
}

void TfmExit::FormShow() {
    setWindowTitle(services_.Translate("SID_INFO_TITLE"));
    lbExit->setText(services_.Translate("SID_EXIT_QUIT"));
    btnOK->setCaption(services_.Translate("SID_EXIT_OK"));
    btnCancel->setCaption(services_.Translate("SID_EXIT_CANCEL"));
}

void TfmExit::btnOKClick() {
    // The disconnect is sent first, before the exit is recorded and the main window is asked to
    // close.
    sink_.SendCommand(CM_MCS_CMD(sink_.GetDeviceId(), Mcs::MCS_DISCONNECT), Send::AlwaysQueue,
                      Send::WireFrame);
    services_.SetExitConfirmed(1);
    // Leave this window first, so that a modal run of it ends with the program.
    accept();
    services_.CloseMainWindow();
}

void TfmExit::btnExitClick() {
    reject();
}

// Overriding reject catches Cancel and any other path that rejects, so the flag is cleared before
// the dialog closes.
void TfmExit::reject() {
    services_.SetExitConfirmed(0);
    QDialog::reject();
}

void TfmExit::showEvent(QShowEvent* event) {
    // The captions are set before centring and before the base class shows the window.
    FormShow();
    WindowPlacement::CentreOnScreen(*this);
    QDialog::showEvent(event);
}

void TfmExit::paintEvent(QPaintEvent*) {
    QPainter p(this);
    DialogArt::paintBackground(p, rect());
    DialogArt::paintBadge(p, BadgeRect, '?');
}
