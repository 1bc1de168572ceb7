/*
 * Configures the shared delay editor for the output side. It has six rows, Out 1 to Out 6, all
 * live, on channels 2 to 7, with the output scale. The spec carries unit labels for each row,
 * which the input window does not have, and it leaves the mirror guard off. Each per-row table
 * holds six entries, one per row, indexed by row.
 */
#include "editors/dynamics/TfmOutDelay.h"

TfmOutDelay* fmOutDelay = nullptr;

namespace {
// The unit labels of every output row.
constexpr ControlCaption Captions[] = {
    {"lbDelayMsOut1", "SID_UNIT_MS"}, {"lbDelayMOut1", "SID_UNIT_M"},
    {"lbDelayFtOut1", "SID_UNIT_FT"}, {"lbDelayMsOut2", "SID_UNIT_MS"},
    {"lbDelayMOut2", "SID_UNIT_M"},   {"lbDelayFtOut2", "SID_UNIT_FT"},
    {"lbDelayMsOut3", "SID_UNIT_MS"}, {"lbDelayMOut3", "SID_UNIT_M"},
    {"lbDelayFtOut3", "SID_UNIT_FT"}, {"lbDelayMsOut4", "SID_UNIT_MS"},
    {"lbDelayMOut4", "SID_UNIT_M"},   {"lbDelayFtOut4", "SID_UNIT_FT"},
    {"lbDelayMsOut5", "SID_UNIT_MS"}, {"lbDelayMOut5", "SID_UNIT_M"},
    {"lbDelayFtOut5", "SID_UNIT_FT"}, {"lbDelayMsOut6", "SID_UNIT_MS"},
    {"lbDelayMOut6", "SID_UNIT_M"},   {"lbDelayFtOut6", "SID_UNIT_FT"},
};
// The boxes are about 99 px apart: row n starts near 26 + 99 × n.
constexpr int BoxLefts[] = {26, 125, 224, 324, 423, 523}; // px
// The pictures step down by about 37 px per row.
constexpr int PictureTops[] = {8, 45, 82, 119, 156, 192}; // px
constexpr const char* RowCaptions[] = {"Out 1", "Out 2", "Out 3", "Out 4", "Out 5", "Out 6"};
constexpr const char* GainLabels[] = {"lbGainOut1", "lbGainOut2", "lbGainOut3",
                                      "lbGainOut4", "lbGainOut5", "lbGainOut6"};

const DelayWindowSpec OutDelaySpec{
    .objectName = "fmOutDelay",
    .clientSize = QSize(635, 445), // px
    .captionKey = "SID_OUT_DELAY",
    .captions = Captions,
    .side = "Out",
    .firstRowChar = '1',
    .rows = 6,
    .activeRows = 6,
    .firstChannel = 2,
    .scale = DelayUnits::OutputScale,
    .guardedMirror = false,
    .boxLefts = BoxLefts,
    .pictureTops = PictureTops,
    .rowCaptions = RowCaptions,
    .gainLabelNames = GainLabels,
    .lineLeft = 46,   // px
    .lineWidth = 470, // px
    .lineHeight = 29, // px
};
} // namespace

// Everything that differs from the input window comes from OutDelaySpec.
TfmOutDelay::TfmOutDelay(LUnitControl& model, EditorServices& services, QWidget* parent)
    : DelayEditorWindow(OutDelaySpec, model, services, parent) {}
