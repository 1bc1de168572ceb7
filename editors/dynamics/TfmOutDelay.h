#pragma once
#include "editors/EditorWindow.h"

// The one output-delay window for all six outputs.
class TfmOutDelay : public EditorWindow {
    Q_OBJECT
public:
    explicit TfmOutDelay(QWidget* parent = nullptr);
};

extern TfmOutDelay* fmOutDelay;
