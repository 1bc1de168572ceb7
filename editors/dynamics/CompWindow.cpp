/*
 * Defines the six output compressor windows' global pointers, each starting as nullptr, and a
 * switch that maps output channels 2..7 to the matching window, so callers can reach a window by
 * channel.
 */
#include "editors/dynamics/CompWindow.h"

TfmCompOut1* fmCompOut1 = nullptr;
TfmCompOut2* fmCompOut2 = nullptr;
TfmCompOut3* fmCompOut3 = nullptr;
TfmCompOut4* fmCompOut4 = nullptr;
TfmCompOut5* fmCompOut5 = nullptr;
TfmCompOut6* fmCompOut6 = nullptr;

CompEditorWindow* CompWindowFor(int channel) {
    switch (channel) {
    case 2:
        return fmCompOut1;
    case 3:
        return fmCompOut2;
    case 4:
        return fmCompOut3;
    case 5:
        return fmCompOut4;
    case 6:
        return fmCompOut5;
    case 7:
        return fmCompOut6;
    default:
        return nullptr;
    }
}
