#pragma once
#include "editors/dynamics/GateEditorWindow.h"

// The gate window of one input: the shared implementation with that input's row of
// GateWindowTable. Each input's window is a type of its own.
template <GateWindowId Id> class GateWindow : public GateEditorWindow {
public:
    explicit GateWindow(LUnitControl& model, EditorServices& services, QWidget* parent = nullptr)
        : GateEditorWindow(gateWindowSpec(Id), model, services, parent) {}
};

using TfmGateInA = GateWindow<GateWindowId::InA>;
using TfmGateInB = GateWindow<GateWindowId::InB>;

extern TfmGateInA* fmGateInA;
extern TfmGateInB* fmGateInB;

// The window of input channel 0 or 1; nullptr for any other channel or before it is created.
GateEditorWindow* GateWindowFor(int channel);
