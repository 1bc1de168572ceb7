/*
 * Builds the store list and opens the name dialog in store mode for a picked row.
 */
#include "dialogs/TfmStorePreset.h"

#include "dialogs/TfmStoreName.h"

#include <QLabel>

TfmStorePreset* fmStorePreset = nullptr;

TfmStorePreset::TfmStorePreset(DialogServices& services, QWidget* parent)
    : PresetListDialog(parent, "fmStorePreset", Rows, 1, "SID_SAVE_PRESET", services) {}

// Row r gives slot r - 1 and title "Ur : ". For example, row 7 gives slot 6 and "U07 : ".
void TfmStorePreset::vledPresetNameSelectCell(int, int row) {
    if (!fmStoreName || row < 1 || row > Rows) return;
    fmStoreName->SetNameText(nameText(row));
    fmStoreName->SetSlot(row - 1);
    fmStoreName->lTitle->setText(QStringLiteral("U%1 : ").arg(row, 2, 10, QLatin1Char('0')));
    fmStoreName->SetStoreMode(1);
    fmStoreName->ShowAbove(this);
}
