#pragma once
#include "dialogs/PresetListDialog.h"

// The store list: the user presets U01..U30 with their names. Picking a row opens the name
// dialog in store mode for that preset above the list.
class TfmStorePreset : public PresetListDialog {
    Q_OBJECT
public:
    static constexpr int Rows = 30; // U01..U30

    explicit TfmStorePreset(DialogServices& services, QWidget* parent = nullptr);

    // Grid row r (1..30) is preset Ur.
    void vledPresetNameSelectCell(int col, int row) override;
};

extern TfmStorePreset* fmStorePreset;
