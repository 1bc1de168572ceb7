// The Store and Recall buttons: the preset lists, shown modally.
#include "app/TfmMain.h"
#include "dialogs/TfmRecallPreset.h"
#include "dialogs/TfmStorePreset.h"
#include "platform/Environment.h"

#include <QLabel>

void TfmMain::rzbStoreClick() {
    // Without the dialog the click does nothing. Store and Recall differ only in the caption,
    // which is set on the label before each modal run.
    if (!fmStorePreset) return;
    fmStorePreset->lPresetSelect->setText("Store Preset");
    Environment::get().runModal(*fmStorePreset);
}

void TfmMain::rzbRecallClick() {
    if (!fmRecallPreset) return;
    fmRecallPreset->lPresetSelect->setText("Recall Preset");
    Environment::get().runModal(*fmRecallPreset);
}
