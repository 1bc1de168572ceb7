/*
 * Forwards each preset name the model reports to the store or recall list dialog, through one
 * static object shared by both.
 */
#include "dialogs/PresetLists.h"

#include "dialogs/TfmRecallPreset.h"
#include "dialogs/TfmStorePreset.h"

// A function-local static is built on first use.
PresetLists& PresetLists::instance() {
    static PresetLists lists;
    return lists;
}

void PresetLists::SetRecallName(int row, const std::string& text) {
    // When fmRecallPreset is not set, the name is dropped.
    if (fmRecallPreset) fmRecallPreset->SetPresetName(row, text);
}

void PresetLists::SetStoreName(int row, const std::string& text) {
    if (fmStorePreset) fmStorePreset->SetPresetName(row, text);
}
