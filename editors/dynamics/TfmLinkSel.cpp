#include "editors/dynamics/TfmLinkSel.h"

#include "platform/BitmapButton.h"

TfmLinkSel* fmLinkSel = nullptr;

namespace {
constexpr int FormWidth = 657;  // px, client area
constexpr int FormHeight = 297; // px
constexpr ControlCaption Captions[] = {{"bnSet", "SID_SET"}, {"bnExit", "SID_EXIT"}};
} // namespace

TfmLinkSel::TfmLinkSel(QWidget* parent)
    : DialogShell("fmLinkSel", QSize(FormWidth, FormHeight), "SID_LINK_TITLE", Captions, parent) {
    bnSet = addButton("bnSet", QRect(FormWidth / 2 - 180, FormHeight - 46, 160, 36), &TfmLinkSel::bnSetClick);
    bnExit = addButton("bnExit", QRect(FormWidth / 2 + 20, FormHeight - 46, 160, 36), &TfmLinkSel::bnExitClick);
}

void TfmLinkSel::FormShow() {
    DialogShell::FormShow();
    Modified = 0;
}

// The selection grid arrives with the link-selection work.
void TfmLinkSel::ShowLinkMask(int, std::uint16_t) {}

void TfmLinkSel::bnSetClick() { accept(); }

void TfmLinkSel::bnExitClick() { reject(); }
