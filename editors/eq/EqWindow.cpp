/*
 * Holds one pointer for each of the eight channel EQ windows, all null at start, and maps a
 * channel number to its pointer: inputs A and B at 0 and 1, outputs 1 to 6 at 2 to 7.
 */
#include "editors/eq/EqWindow.h"

TfmPeqInA* fmPeqInA = nullptr;
TfmPeqInB* fmPeqInB = nullptr;
TfmPeqOut1* fmPeqOut1 = nullptr;
TfmPeqOut2* fmPeqOut2 = nullptr;
TfmPeqOut3* fmPeqOut3 = nullptr;
TfmPeqOut4* fmPeqOut4 = nullptr;
TfmPeqOut5* fmPeqOut5 = nullptr;
TfmPeqOut6* fmPeqOut6 = nullptr;

EqEditorWindow* EqWindowFor(int channel) {
    switch (channel) {
    case 0:
        return fmPeqInA;
    case 1:
        return fmPeqInB;
    case 2:
        return fmPeqOut1;
    case 3:
        return fmPeqOut2;
    case 4:
        return fmPeqOut3;
    case 5:
        return fmPeqOut4;
    case 6:
        return fmPeqOut5;
    case 7:
        return fmPeqOut6;
    default:
        return nullptr;
    }
}
