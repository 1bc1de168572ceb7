#pragma once
#include "device/PresetListView.h"

// The model's view of the preset lists: the rows of the store and recall dialogs (whichever
// of them exist). Hand it to LUnitControl::SetPresetListView once the dialogs are created.
class PresetLists : public PresetListView {
public:
    // The one instance; it holds no state, so it outlives every form safely.
    static PresetLists& instance();

    void SetRecallName(int row, const std::string& text) override;
    void SetStoreName(int row, const std::string& text) override;
};
