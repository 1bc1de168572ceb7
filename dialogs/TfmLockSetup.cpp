#include "dialogs/TfmLockSetup.h"

#include "platform/BitmapButton.h"

#include <QLabel>

TfmLockSetup* fmLockSetup = nullptr;

namespace {
constexpr int FormWidth = 280;  // px, client area
constexpr int FormHeight = 150; // px
constexpr ControlCaption Captions[] = {
    {"lblLockPassword", "SID_LOCK_PASSWORD"}, {"btnOK", "SID_EXIT_OK"}, {"btnExit", "SID_EXIT_CANCEL"}};
} // namespace

TfmLockSetup::TfmLockSetup(QWidget* parent)
    : DialogShell("fmLockSetup", QSize(FormWidth, FormHeight), "SID_LOCK_TITLE", Captions, parent) {
    lblLockPassword = new QLabel(this);
    lblLockPassword->setObjectName("lblLockPassword");
    lblLockPassword->setGeometry(20, 20, FormWidth - 40, 24);
    btnOK = addButton("btnOK", QRect(30, FormHeight - 46, 90, 30), &TfmLockSetup::btnOKClick);
    btnExit = addButton("btnExit", QRect(FormWidth - 120, FormHeight - 46, 90, 30), &TfmLockSetup::btnExitClick);
}

// Sending the password arrives with the panel-lock work; OK closes for now.
void TfmLockSetup::btnOKClick() { accept(); }

void TfmLockSetup::btnExitClick() { reject(); }
