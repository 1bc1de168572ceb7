#include "dialogs/TfmChNameList.h"

#include "platform/BitmapButton.h"

TfmChNameList* fmChNameList = nullptr;

namespace {
constexpr int FormWidth = 430;  // px, client area
constexpr int FormHeight = 300; // px
constexpr ControlCaption Captions[] = {{"btnOK", "SID_SET"}, {"btnCancel", "SID_EXIT"}};
} // namespace

TfmChNameList::TfmChNameList(QWidget* parent)
    : DialogShell("fmChNameList", QSize(FormWidth, FormHeight), "SID_CH_NAME_LIST", Captions, parent) {
    btnOK = addButton("btnOK", QRect(90, FormHeight - 46, 100, 30), &TfmChNameList::btnOKClick);
    btnCancel = addButton("btnCancel", QRect(FormWidth - 190, FormHeight - 46, 100, 30), &TfmChNameList::btnCancelClick);
}

// Storing the names arrives with the channel-name work; Set closes for now.
void TfmChNameList::btnOKClick() { accept(); }

void TfmChNameList::btnCancelClick() { reject(); }
