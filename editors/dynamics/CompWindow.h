#pragma once
#include "editors/dynamics/CompEditorWindow.h"

// The compressor window of one output: the shared implementation with that output's row of
// CompWindowTable. Each output's window is a type of its own.
template <CompWindowId Id> class CompWindow : public CompEditorWindow {
public:
    explicit CompWindow(LUnitControl& model, EditorServices& services, QWidget* parent = nullptr)
        : CompEditorWindow(compWindowSpec(Id), model, services, parent) {}
};

using TfmCompOut1 = CompWindow<CompWindowId::Out1>;
using TfmCompOut2 = CompWindow<CompWindowId::Out2>;
using TfmCompOut3 = CompWindow<CompWindowId::Out3>;
using TfmCompOut4 = CompWindow<CompWindowId::Out4>;
using TfmCompOut5 = CompWindow<CompWindowId::Out5>;
using TfmCompOut6 = CompWindow<CompWindowId::Out6>;

extern TfmCompOut1* fmCompOut1;
extern TfmCompOut2* fmCompOut2;
extern TfmCompOut3* fmCompOut3;
extern TfmCompOut4* fmCompOut4;
extern TfmCompOut5* fmCompOut5;
extern TfmCompOut6* fmCompOut6;

// The window of output channel 2..7; nullptr for any other channel or before it is created.
CompEditorWindow* CompWindowFor(int channel);
