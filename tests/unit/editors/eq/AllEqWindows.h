#pragma once
// All eight EQ windows, built in channel order as the main window builds them.
#include "editors/eq/EqWindow.h"

struct AllEqWindows {
    TfmPeqInA inA;
    TfmPeqInB inB;
    TfmPeqOut1 out1;
    TfmPeqOut2 out2;
    TfmPeqOut3 out3;
    TfmPeqOut4 out4;
    TfmPeqOut5 out5;
    TfmPeqOut6 out6;
};
