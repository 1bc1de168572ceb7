#pragma once
#include "editors/eq/EqEditorWindow.h"

// The EQ window of one channel: the shared implementation with that channel's row of
// EqWindowTable. Each channel's window is a type of its own.
template <EqWindowId Id> class EqWindow : public EqEditorWindow {
public:
    EqWindow(LUnitControl& model, CommandSink& sink, EditorServices& services,
             QWidget* parent = nullptr)
        : EqEditorWindow(eqWindowSpec(Id), model, sink, services, parent) {}
};

using TfmPeqInA = EqWindow<EqWindowId::InA>;
using TfmPeqInB = EqWindow<EqWindowId::InB>;
using TfmPeqOut1 = EqWindow<EqWindowId::Out1>;
using TfmPeqOut2 = EqWindow<EqWindowId::Out2>;
using TfmPeqOut3 = EqWindow<EqWindowId::Out3>;
using TfmPeqOut4 = EqWindow<EqWindowId::Out4>;
using TfmPeqOut5 = EqWindow<EqWindowId::Out5>;
using TfmPeqOut6 = EqWindow<EqWindowId::Out6>;

extern TfmPeqInA* fmPeqInA;
extern TfmPeqInB* fmPeqInB;
extern TfmPeqOut1* fmPeqOut1;
extern TfmPeqOut2* fmPeqOut2;
extern TfmPeqOut3* fmPeqOut3;
extern TfmPeqOut4* fmPeqOut4;
extern TfmPeqOut5* fmPeqOut5;
extern TfmPeqOut6* fmPeqOut6;

// The window of a channel 0..7; nullptr for any other channel or before it is created.
EqEditorWindow* EqWindowFor(int channel);
