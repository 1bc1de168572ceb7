/*
 * Holds the two input gate window pointers and maps an input channel to its window.
 */
#include "editors/dynamics/GateWindow.h"

TfmGateInA* fmGateInA = nullptr;
TfmGateInB* fmGateInB = nullptr;

GateEditorWindow* GateWindowFor(int channel) {
    switch (channel) {
    case 0:
        return fmGateInA;
    case 1:
        return fmGateInB;
    default:
        return nullptr;
    }
}
