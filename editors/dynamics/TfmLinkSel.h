#pragma once
#include "dialogs/DialogShell.h"

#include <cstdint>

// The link selection dialog: ties channels of one side into link groups.
class TfmLinkSel : public DialogShell {
    Q_OBJECT
public:
    explicit TfmLinkSel(QWidget* parent = nullptr);

    int Modified = 0; // 1 once the user changed a selection since the dialog was shown

    BitmapButton* bnSet;
    BitmapButton* bnExit;

    // Captions the dialog and clears Modified.
    void FormShow() override;
    // Shows one channel's link mask in the grid.
    void ShowLinkMask(int channel, std::uint16_t mask);
    void bnSetClick();
    void bnExitClick();
};

extern TfmLinkSel* fmLinkSel;
