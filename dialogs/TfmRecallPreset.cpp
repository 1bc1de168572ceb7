/*
 * Builds the recall list and opens the name dialog in recall mode for a picked row.
 */
#include "dialogs/TfmRecallPreset.h"

#include "dialogs/TfmStoreName.h"

#include <QLabel>

TfmRecallPreset* fmRecallPreset = nullptr;

TfmRecallPreset::TfmRecallPreset(DialogServices& services, QWidget* parent)
    : PresetListDialog(parent, "fmRecallPreset", Rows, 0, "SID_RECALL_PRESET", services) {}

// Row 1 gives slot 0 and title "F00 : ". Row 12 gives slot 11 and "U11 : ", with the number padded
// to two digits.
void TfmRecallPreset::vledPresetNameSelectCell(int, int row) {
    if (!fmStoreName || row < 1 || row > Rows) return;
    fmStoreName->SetNameText(nameText(row));
    fmStoreName->SetSlot(row - 1);
    fmStoreName->lTitle->setText(
        row == 1 ? QStringLiteral("F00 : ")
                 : QStringLiteral("U%1 : ").arg(row - 1, 2, 10, QLatin1Char('0')));
    fmStoreName->SetStoreMode(0);
    fmStoreName->ShowAbove(this);
}
