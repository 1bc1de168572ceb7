/*
 * Configures the shared delay editor for the input side. It has four rows, A to D, of which only
 * the first two are live, on channels from 0, with the input scale and the mirror guard on. The
 * per-row tables each hold four entries, one per row, indexed by row.
 */
#include "editors/dynamics/TfmInDelay.h"

TfmInDelay* fmInDelay = nullptr;

namespace {
constexpr int BoxLefts[] = {70, 203, 336, 470};  // px
constexpr int PictureTops[] = {51, 142, 5, 188}; // px
constexpr const char* RowCaptions[] = {"In A", "In B", "In C", "In D"};
// The fourth row's gain label keeps the name Label1.
constexpr const char* GainLabels[] = {"lbGainInA", "lbGainInB", "lbGainInC", "Label1"};

// The caption is a fixed text, not translated.
const DelayWindowSpec InDelaySpec{
    .objectName = "fmInDelay",
    .clientSize = QSize(624, 446), // px
    .captionKey = "Input Delay",
    .captions = {},
    .side = "In",
    .firstRowChar = 'A',
    .rows = 4,
    .activeRows = 2,
    .firstChannel = 0,
    .scale = DelayUnits::InputScale,
    .guardedMirror = true,
    .boxLefts = BoxLefts,
    .pictureTops = PictureTops,
    .rowCaptions = RowCaptions,
    .gainLabelNames = GainLabels,
    .lineLeft = 40,   // px
    .lineWidth = 475, // px
    .lineHeight = 49, // px
};
} // namespace

// Everything that differs from the output window comes from InDelaySpec.
TfmInDelay::TfmInDelay(LUnitControl& model, EditorServices& services, QWidget* parent)
    : DelayEditorWindow(InDelaySpec, model, services, parent) {}
