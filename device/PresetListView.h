#pragma once
#include <string>

// The two preset lists of the store and recall dialogs, as the model fills them. Texts are
// the processor's name bytes (14, blank-padded); the dialogs turn them into display text.
class PresetListView {
public:
    virtual ~PresetListView() = default;
    // Row 0 is F00, rows 1..30 are U01..U30.
    virtual void SetRecallName(int row, const std::string& text) = 0;
    // Rows 0..29 are U01..U30.
    virtual void SetStoreName(int row, const std::string& text) = 0;
};
