#include "dialogs/TfmLockPassWord.h"

#include "platform/BitmapButton.h"

#include <QLabel>

TfmLockPassWord* fmLockPassWord = nullptr;

namespace {
constexpr int FormWidth = 280;  // px, client area
constexpr int FormHeight = 150; // px
constexpr ControlCaption Captions[] = {
    {"lblLockPassword", "SID_UNLOCK_PASSWORD"}, {"btnOK", "SID_EXIT_OK"}, {"bnCancel", "SID_EXIT_CANCEL"}};
} // namespace

TfmLockPassWord::TfmLockPassWord(QWidget* parent)
    : DialogShell("fmLockPassWord", QSize(FormWidth, FormHeight), "SID_UNLOCK_TITLE", Captions, parent) {
    lblLockPassword = new QLabel(this);
    lblLockPassword->setObjectName("lblLockPassword");
    lblLockPassword->setGeometry(20, 20, FormWidth - 40, 24);
    btnOK = addButton("btnOK", QRect(30, FormHeight - 46, 90, 30), &TfmLockPassWord::btnOKClick);
    bnCancel = addButton("bnCancel", QRect(FormWidth - 120, FormHeight - 46, 90, 30), &TfmLockPassWord::bnCancelClick);
}

// Checking the password arrives with the panel-lock work; OK closes for now.
void TfmLockPassWord::btnOKClick() { accept(); }

void TfmLockPassWord::bnCancelClick() { reject(); }
