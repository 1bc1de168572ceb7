#include "editors/dynamics/TfmInDelay.h"

TfmInDelay* fmInDelay = nullptr;

namespace {
constexpr int ClientWidth = 624;                 // px
constexpr int ClientHeight = 446;                // px
constexpr int LineLeft = 40;                     // px
constexpr int LineWidth = 475;                   // px
constexpr int LineHeight = 49;                   // px
constexpr int BoxLefts[] = {70, 203, 336, 470};  // px
constexpr int PictureTops[] = {51, 142, 5, 188}; // px
constexpr const char* RowCaptions[] = {"In A", "In B", "In C", "In D"};
constexpr const char* GainLabels[] = {"lbGainInA", "lbGainInB", "lbGainInC", "Label1"};

// The caption is a fixed text, not translated.
const DelayWindowSpec InDelaySpec{
    "fmInDelay",
    QSize(ClientWidth, ClientHeight),
    "Input Delay",
    {},
    "In",
    'A',
    4,
    2,
    0,
    DelayUnits::InputScale,
    true,
    BoxLefts,
    PictureTops,
    RowCaptions,
    GainLabels,
    LineLeft,
    LineWidth,
    LineHeight,
};
} // namespace

TfmInDelay::TfmInDelay(LUnitControl& model, EditorServices& services, QWidget* parent)
    : DelayEditorWindow(InDelaySpec, model, services, parent) {}
