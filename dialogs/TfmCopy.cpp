#include "dialogs/TfmCopy.h"

#include "platform/BitmapButton.h"

TfmCopy* fmCopy = nullptr;

namespace {
constexpr int FormWidth = 420;  // px, client area
constexpr int FormHeight = 260; // px
constexpr ControlCaption Captions[] = {{"bnExit", "SID_EXIT"}};
} // namespace

TfmCopy::TfmCopy(QWidget* parent)
    : DialogShell("fmCopy", QSize(FormWidth, FormHeight), "SID_COPY_TITLE", Captions, parent) {
    bnExit = addButton("bnExit", QRect((FormWidth - 100) / 2, FormHeight - 46, 100, 30), &TfmCopy::bnExitClick);
}

void TfmCopy::bnExitClick() { reject(); }
