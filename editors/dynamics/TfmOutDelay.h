#pragma once
#include "editors/dynamics/DelayEditorWindow.h"

// The one output-delay window for all six outputs (rows Out1..Out6, channels 2..7). Its
// slider handler runs for every move, also the moves its link-group mirror makes, so each
// member of a group stores and sends its delay once.
class TfmOutDelay : public DelayEditorWindow {
    Q_OBJECT
public:
    explicit TfmOutDelay(LUnitControl& model, EditorServices& services, QWidget* parent = nullptr);
};

extern TfmOutDelay* fmOutDelay;
