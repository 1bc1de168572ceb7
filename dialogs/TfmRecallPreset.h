#pragma once
#include "dialogs/PresetListDialog.h"

// The recall list: the factory preset F00 and the user presets U01..U30. Picking a row
// opens the name dialog in recall mode for that preset above the list.
class TfmRecallPreset : public PresetListDialog {
    Q_OBJECT
public:
    static constexpr int Rows = 31; // F00, U01..U30

    explicit TfmRecallPreset(DialogServices& services, QWidget* parent = nullptr);

    // Grid row 1 is F00, row r (2..31) is preset U(r - 1).
    void vledPresetNameSelectCell(int col, int row) override;
};

extern TfmRecallPreset* fmRecallPreset;
