/*
 * Sets up the gate window on the shared dynamics window, with a threshold slider and time rows for
 * attack, release and hold. It loads those values from the device model's gate record for its
 * channel. It stores each change through the editor services' gate setter, then marks the linked
 * gate. It redraws the gate's transfer curve whenever the threshold moves or a load completes, and
 * drives the level meter from the level it is given.
 */
#include "editors/dynamics/GateEditorWindow.h"

#include "device/LUnitControl.h"
#include "device/LevelMeters.h"
#include "editors/dynamics/DynamicsCurve.h"
#include "platform/LevelBar.h"
#include "platform/TrackBar.h"
#include "platform/XYPlot.h"

namespace {

using DynamicsEntry::BoxRule;

// Maps each caption label to the string key used to caption it.
constexpr ControlCaption Captions[] = {
    {"lbGateAttack", "SID_COMP_ATTACK"},
    {"lbGateRelease", "SID_COMP_RELEASE"},
    {"lbGateHold", "SID_COMP_HOLD"},
    {"lbGateThreshold", "SID_COMP_THRESHOLD"},
};

// Indexed by GateEditorWindow::Param; the parameter numbers are those of SetGateParam.
// The hold's unit label carries the name the artwork gave it.
constexpr DynamicsParam Params[] = {
    {.bar = "isGateThreshold",
     .box = "edGateThreshold",
     .min = -180,
     .max = 0,
     .pageSize = 6,
     .designPosition = -180,
     .designText = "-90.0dB",
     .rule = BoxRule::Threshold,
     .paramNumber = GateParam::Threshold,
     .digitsOnly = false,
     .redraws = false},
    {.bar = "isGateAttack",
     .box = "edGateAttack",
     .spin = "udGateAttack",
     .label = "lbGateAttack",
     .unitLabel = "lbGateAttackUnit",
     .unitText = "ms",
     .min = 0,
     .max = 998,
     .pageSize = 10,
     .designPosition = 50,
     .designText = "1",
     .rule = BoxRule::Time,
     .paramNumber = GateParam::Attack,
     .digitsOnly = true,
     .redraws = false},
    {.bar = "isGateRelease",
     .box = "edGateRelease",
     .spin = "udGateRelease",
     .label = "lbGateRelease",
     .unitLabel = "lbGateReleaseUnit",
     .unitText = "ms",
     .min = 9,
     .max = 2999,
     .pageSize = 10,
     .designPosition = 499,
     .designText = "100",
     .rule = BoxRule::Time,
     .paramNumber = GateParam::Release,
     .digitsOnly = true,
     .redraws = false},
    {.bar = "isGateHold",
     .box = "edGateHold",
     .spin = "udGateHold",
     .label = "lbGateHold",
     .unitLabel = "lbGateRatioUnit",
     .unitText = "ms",
     .min = 9,
     .max = 998,
     .pageSize = 10,
     .designPosition = 99,
     .designText = "100",
     .rule = BoxRule::Time,
     .paramNumber = GateParam::Hold,
     .digitsOnly = false,
     .redraws = false},
};

// These must match the point counts of DynamicsCurve::GateCurve, so that deletePoints removes
// exactly the previous curve and marker before the new ones are added.
constexpr int CurvePoints = 3;
constexpr int MarkerPoints = 1;

} // namespace

GateEditorWindow::GateEditorWindow(const GateWindowSpec& family, LUnitControl& model,
                                   EditorServices& services, QWidget* parent)
    : DynamicsEditorWindow(family.objectName, "SID_GATE", family.suffix, Captions, Params,
                           Look{"ipGate", 360, "rzgGate", "lbGateInput", "lbGateOutput",
                                "lbGateThreshold", family.limitLamp, false, false, 49},
                           model, services, parent),
      family_(family) {
    // The curve of the design threshold, -90 dB, until the first load.
    const auto g = DynamicsCurve::gateCurve(Params[Threshold].designPosition);
    // Plots the design curve once here, because the first DrawTransferCurve expects points already
    // on both channels to delete.
    for (const auto& p : g.curve)
        plot()->addXY(0, p.x, p.y);
    plot()->addXY(1, g.marker.x, g.marker.y);
    Channel = family.channel;
}

void GateEditorWindow::LoadFromModel(LUnitControl* model) {
    if (!model) return;
    // The gate record is read for the channel set in the constructor.
    const GateRecord r = model->GetGate(Channel);
    TrackBar* threshold = bar(Threshold);
    if (!threshold) return;
    // The stored threshold counts up from the bar's minimum: a stored 0 gives position -180, shown
    // as "-90.0dB". The text comes from the position loadBar returns, so a clamped value shows as
    // the bar holds it.
    setBoxText(Threshold, DynamicsEntry::thresholdText(
                              loadBar(Threshold, r.threshold + threshold->minimum())));
    // The time bars take the stored word as their position directly. Their boxes show word + 1 in
    // the padded load format.
    loadBar(Attack, r.attack);
    setBoxText(Attack, DynamicsEntry::loadedTimeText(r.attack));
    loadBar(Release, r.release);
    setBoxText(Release, DynamicsEntry::loadedTimeText(r.release));
    loadBar(Hold, r.hold);
    setBoxText(Hold, DynamicsEntry::loadedTimeText(r.hold));
    // One redraw after all bars are loaded, so the plot reflects the loaded threshold.
    DrawTransferCurve();
}

void GateEditorWindow::DrawTransferCurve() {
    TrackBar* threshold = bar(Threshold);
    if (!threshold) return;
    const auto g = DynamicsCurve::gateCurve(threshold->position());
    // Old points are removed before the new ones are added, so each channel always holds one curve
    // and one marker.
    plot()->deletePoints(0, CurvePoints);
    for (const auto& p : g.curve)
        plot()->addXY(0, p.x, p.y);
    plot()->deletePoints(1, MarkerPoints);
    plot()->addXY(1, g.marker.x, g.marker.y);
}

void GateEditorWindow::store(int paramNumber, int position) {
    // Stores the value for this window's channel before the linked gate is marked.
    services_.SetGateParam(Channel, paramNumber, position);
    services_.MarkLinkedGate(static_cast<std::uint8_t>(Channel));
}

void GateEditorWindow::ShowLevel(float levelDb) {
    // Only the meter named pbLevel is driven here, whichever strip layout the family uses.
    if (LevelBar* b = meter("pbLevel")) b->setPosition(LevelMeters::inputBarPosition(levelDb));
}
