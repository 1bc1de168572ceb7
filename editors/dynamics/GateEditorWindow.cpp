#include "editors/dynamics/GateEditorWindow.h"

#include "app/LevelMeters.h"
#include "app/TfmMain.h"
#include "device/LUnitControl.h"
#include "editors/dynamics/DynamicsCurve.h"
#include "platform/LevelBar.h"
#include "platform/TrackBar.h"
#include "platform/XYPlot.h"

namespace {

using DynamicsEntry::BoxRule;

constexpr ControlCaption Captions[] = {
    {"lbGateAttack", "SID_COMP_ATTACK"},
    {"lbGateRelease", "SID_COMP_RELEASE"},
    {"lbGateHold", "SID_COMP_HOLD"},
    {"lbGateThreshold", "SID_COMP_THRESHOLD"},
};

// Indexed by GateEditorWindow::Param; the parameter numbers are those of SetGateParam.
// The hold's unit label carries the name the artwork gave it.
constexpr DynamicsParam Params[] = {
    {"isGateThreshold", "edGateThreshold", nullptr, nullptr, nullptr, nullptr, -180, 0, 6, -180,
     "-90.0dB", BoxRule::Threshold, 0, false, false},
    {"isGateAttack", "edGateAttack", "udGateAttack", "lbGateAttack", "lbGateAttackUnit", "ms", 0,
     998, 10, 50, "1", BoxRule::Time, 1, true, false},
    {"isGateRelease", "edGateRelease", "udGateRelease", "lbGateRelease", "lbGateReleaseUnit", "ms",
     9, 2999, 10, 499, "100", BoxRule::Time, 2, true, false},
    {"isGateHold", "edGateHold", "udGateHold", "lbGateHold", "lbGateRatioUnit", "ms", 9, 998, 10,
     99, "100", BoxRule::Time, 3, false, false},
};

constexpr int CurvePoints = 3;
constexpr int MarkerPoints = 1;

} // namespace

GateEditorWindow::GateEditorWindow(const GateWindowSpec& family, QWidget* parent)
    : DynamicsEditorWindow(family.objectName, "SID_GATE", family.suffix, Captions, Params,
                           Look{"ipGate", 360, "rzgGate", "lbGateInput", "lbGateOutput",
                                "lbGateThreshold", family.limitLamp, false, false, 49},
                           parent),
      family_(family) {
    // The curve of the design threshold, -90 dB, until the first load.
    const auto g = DynamicsCurve::gateCurve(Params[Threshold].designPosition);
    for (const auto& p : g.curve)
        plot()->addXY(0, p.x, p.y);
    plot()->addXY(1, g.marker.x, g.marker.y);
    Channel = family.channel;
}

void GateEditorWindow::LoadFromModel(LUnitControl* model) {
    if (!model) return;
    const GateRecord r = model->GetGate(Channel);
    TrackBar* threshold = bar(Threshold);
    if (!threshold) return;
    setBoxText(Threshold, DynamicsEntry::thresholdText(
                              loadBar(Threshold, r.threshold + threshold->minimum())));
    loadBar(Attack, r.attack);
    setBoxText(Attack, DynamicsEntry::loadedTimeText(r.attack));
    loadBar(Release, r.release);
    setBoxText(Release, DynamicsEntry::loadedTimeText(r.release));
    loadBar(Hold, r.hold);
    setBoxText(Hold, DynamicsEntry::loadedTimeText(r.hold));
    DrawTransferCurve();
}

void GateEditorWindow::DrawTransferCurve() {
    TrackBar* threshold = bar(Threshold);
    if (!threshold) return;
    const auto g = DynamicsCurve::gateCurve(threshold->position());
    plot()->deletePoints(0, CurvePoints);
    for (const auto& p : g.curve)
        plot()->addXY(0, p.x, p.y);
    plot()->deletePoints(1, MarkerPoints);
    plot()->addXY(1, g.marker.x, g.marker.y);
}

void GateEditorWindow::store(int paramNumber, int position) {
    if (!fmMain) return;
    fmMain->SetGateParam(Channel, paramNumber, position);
    fmMain->MarkLinkedGate(static_cast<std::uint8_t>(Channel));
}

void GateEditorWindow::ShowLevel(float levelDb) {
    if (LevelBar* b = meter("pbLevel")) b->setPosition(LevelMeters::inputBarPosition(levelDb));
}
