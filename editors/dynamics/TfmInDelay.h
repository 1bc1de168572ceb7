#pragma once
#include "editors/EditorWindow.h"

// The input-delay window. No control of the program shows it; the main window keeps it
// loaded from the model all the same.
class TfmInDelay : public EditorWindow {
    Q_OBJECT
public:
    explicit TfmInDelay(QWidget* parent = nullptr);
};

extern TfmInDelay* fmInDelay;
