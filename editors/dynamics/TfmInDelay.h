#pragma once
#include "editors/dynamics/DelayEditorWindow.h"

// The input-delay window: rows In A to In D, of which A and B are the inputs (channels 0
// and 1); rows C and D have no channel and stay inert. No control of the program shows it;
// the main window keeps it loaded from the model all the same. Loading and mirroring run
// under Updating, so only the edited row's channel stores and sends.
class TfmInDelay : public DelayEditorWindow {
    Q_OBJECT
public:
    explicit TfmInDelay(LUnitControl& model, EditorServices& services, QWidget* parent = nullptr);
};

extern TfmInDelay* fmInDelay;
