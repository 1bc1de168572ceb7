#include "editors/dynamics/TfmOutDelay.h"

TfmOutDelay* fmOutDelay = nullptr;

namespace {
constexpr int ClientWidth = 635;  // px
constexpr int ClientHeight = 445; // px
// The unit labels of every output row.
constexpr ControlCaption Captions[] = {
    {"lbDelayMsOut1", "SID_UNIT_MS"}, {"lbDelayMOut1", "SID_UNIT_M"}, {"lbDelayFtOut1", "SID_UNIT_FT"},
    {"lbDelayMsOut2", "SID_UNIT_MS"}, {"lbDelayMOut2", "SID_UNIT_M"}, {"lbDelayFtOut2", "SID_UNIT_FT"},
    {"lbDelayMsOut3", "SID_UNIT_MS"}, {"lbDelayMOut3", "SID_UNIT_M"}, {"lbDelayFtOut3", "SID_UNIT_FT"},
    {"lbDelayMsOut4", "SID_UNIT_MS"}, {"lbDelayMOut4", "SID_UNIT_M"}, {"lbDelayFtOut4", "SID_UNIT_FT"},
    {"lbDelayMsOut5", "SID_UNIT_MS"}, {"lbDelayMOut5", "SID_UNIT_M"}, {"lbDelayFtOut5", "SID_UNIT_FT"},
    {"lbDelayMsOut6", "SID_UNIT_MS"}, {"lbDelayMOut6", "SID_UNIT_M"}, {"lbDelayFtOut6", "SID_UNIT_FT"},
};
} // namespace

TfmOutDelay::TfmOutDelay(QWidget* parent)
    : EditorWindow("fmOutDelay", QSize(ClientWidth, ClientHeight), "SID_OUT_DELAY", "", Captions, parent) {}
