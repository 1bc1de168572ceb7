#pragma once
// All eight EQ windows, built in channel order as the main window builds them.
#include "editors/eq/EqWindow.h"

struct AllEqWindows {
    AllEqWindows(LUnitControl& model, CommandSink& sink, EditorServices& services)
        : inA(model, sink, services), inB(model, sink, services), out1(model, sink, services),
          out2(model, sink, services), out3(model, sink, services), out4(model, sink, services),
          out5(model, sink, services), out6(model, sink, services) {}

    TfmPeqInA inA;
    TfmPeqInB inB;
    TfmPeqOut1 out1;
    TfmPeqOut2 out2;
    TfmPeqOut3 out3;
    TfmPeqOut4 out4;
    TfmPeqOut5 out5;
    TfmPeqOut6 out6;
};
