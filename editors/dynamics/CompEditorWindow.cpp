/*
 * The compressor editor is a DynamicsEditorWindow with five parameter rows, an XY plot and two
 * meters. LoadFromModel reads the channel's compressor record into the bars and boxes, then
 * redraws the curve. Plot series 0 holds the transfer curve and series 1 a single marker point.
 * store sends one parameter change and marks linked compressor windows.
 */
#include "editors/dynamics/CompEditorWindow.h"

#include "device/LUnitControl.h"
#include "device/LevelMeters.h"
#include "editors/dynamics/DynamicsCurve.h"
#include "platform/LevelBar.h"
#include "platform/TrackBar.h"
#include "platform/XYPlot.h"

namespace {

using DynamicsEntry::BoxRule;

// Label controls paired with caption keys, applied in the current language by the base window.
constexpr ControlCaption Captions[] = {
    {"lbCompAttack", "SID_COMP_ATTACK"},       {"lbCompRelease", "SID_COMP_RELEASE"},
    {"lbCompRatio", "SID_COMP_RATIO"},         {"lbCompKnee", "SID_COMP_KNEE"},
    {"lbCompThreshold", "SID_COMP_THRESHOLD"},
};

// Indexed by CompEditorWindow::Param; the parameter numbers are those of SetCompParam.
constexpr DynamicsParam Params[] = {
    {.bar = "isCompThreshold",
     .box = "edCompThreshold",
     .min = -180,
     .max = 40,
     .pageSize = 6,
     .designPosition = -180,
     .designText = "+12.0",
     .rule = BoxRule::Threshold,
     .paramNumber = CompParam::Threshold,
     .digitsOnly = false,
     .redraws = false},
    {.bar = "isCompAttack",
     .box = "edCompAttack",
     .spin = "udCompAttack",
     .label = "lbCompAttack",
     .unitLabel = "lbCompAttackUnit",
     .unitText = "ms",
     .min = 0,
     .max = 998,
     .pageSize = 10,
     .designPosition = 50,
     .designText = "50",
     .rule = BoxRule::Time,
     .paramNumber = CompParam::Attack,
     .digitsOnly = true,
     .redraws = false},
    {.bar = "isCompRelease",
     .box = "edCompRelease",
     .spin = "udCompRelease",
     .label = "lbCompRelease",
     .unitLabel = "lbCompReleaseUnit",
     .unitText = "ms",
     .min = 9,
     .max = 2999,
     .pageSize = 10,
     .designPosition = 499,
     .designText = "500",
     .rule = BoxRule::Time,
     .paramNumber = CompParam::Release,
     .digitsOnly = true,
     .redraws = false},
    {.bar = "isCompRatio",
     .box = "edCompRatio",
     .spin = "udCompRatio",
     .label = "lbCompRatio",
     .unitLabel = "lbCompRatioUnit",
     .unitText = ": 1",
     .min = 0,
     .max = 15,
     .pageSize = 1,
     .designPosition = 0,
     .designText = "1",
     .rule = BoxRule::Ratio,
     .paramNumber = CompParam::Ratio,
     .digitsOnly = false,
     .redraws = true},
    {.bar = "isCompKnee",
     .box = "edCompKnee",
     .spin = "udCompKnee",
     .label = "lbCompKnee",
     .unitLabel = "lbCompKneeUnit",
     .unitText = "dB",
     .min = 0,
     .max = 12,
     .pageSize = 1,
     .designPosition = 0,
     .designText = "0",
     .rule = BoxRule::Knee,
     .paramNumber = CompParam::Knee,
     .digitsOnly = false,
     .redraws = true},
};

// These are the point counts of series 0 and series 1 that the redraw deletes before adding new
// points.
constexpr int CurvePoints = 4;
constexpr int MarkerPoints = 1;

} // namespace

// The family spec supplies the object name, the caption suffix, family.headUnit and the channel,
// so one class serves each compressor family.
CompEditorWindow::CompEditorWindow(const CompWindowSpec& family, LUnitControl& model,
                                   EditorServices& services, QWidget* parent)
    : DynamicsEditorWindow(family.objectName, "SID_COMP", family.suffix, Captions, Params,
                           Look{"ipComp", 361, "rzgComp", "lbCompInput", "lbCompOutput",
                                "lbCompThreshold", true, true, family.headUnit, 9},
                           model, services, parent),
      family_(family) {
    // The curve of the design values until the first load.
    plot()->addXY(0, 20, 20);
    plot()->addXY(0, -10, -10);
    plot()->addXY(0, -10, -10);
    plot()->addXY(0, -100, -100);
    // Series 1 gets its one marker point, after the four points of series 0, matching CurvePoints
    // and MarkerPoints.
    plot()->addXY(1, 19.8, 20.4);
    // Both LoadFromModel and store address the device by Channel.
    Channel = family.channel;
}

void CompEditorWindow::LoadFromModel(LUnitControl* model) {
    if (!model) return;
    const CompressorRecord r = model->GetCompressor(Channel);
    TrackBar* threshold = bar(Threshold);
    if (!threshold) return;
    // The threshold is stored as an offset from the bar minimum. With a minimum of -180, a record
    // value of 200 loads position 20.
    const int t = loadBar(Threshold, r.threshold + threshold->minimum());
    setBoxText(Threshold, DynamicsEntry::thresholdText(t));
    setBoxText(Ratio, DynamicsEntry::boxText(BoxRule::Ratio, loadBar(Ratio, r.ratio)));
    setBoxText(Knee, DynamicsEntry::boxText(BoxRule::Knee, loadBar(Knee, r.knee)));
    // The attack and release texts come from the record values, not from what loadBar returns.
    loadBar(Attack, r.attack);
    setBoxText(Attack, DynamicsEntry::loadedTimeText(r.attack));
    loadBar(Release, r.release);
    setBoxText(Release, DynamicsEntry::loadedTimeText(r.release));
    // The curve depends on the threshold, knee and ratio bars, so it is drawn after all of them
    // are loaded.
    DrawTransferCurve();
}

// The curve is built from the current bar positions, not from the model.
void CompEditorWindow::DrawTransferCurve() {
    TrackBar* threshold = bar(Threshold);
    TrackBar* knee = bar(Knee);
    TrackBar* ratio = bar(Ratio);
    if (!threshold || !knee || !ratio) return;
    const auto c = DynamicsCurve::compressorCurve(
        threshold->position(), knee->position(),
        ratio->position() == ratio->maximum() ? DynamicsEntry::LimiterIndex : ratio->position());
    // Old points are removed first, so each series shows only the latest curve and marker.
    plot()->deletePoints(0, CurvePoints);
    for (const auto& p : c.curve)
        plot()->addXY(0, p.x, p.y);
    plot()->deletePoints(1, MarkerPoints);
    plot()->addXY(1, c.marker.x, c.marker.y);
}

// Sends the position under its SetCompParam number for this channel, then calls MarkLinkedComp
// with the channel narrowed to 8 bits.
void CompEditorWindow::store(int paramNumber, int position) {
    services_.SetCompParam(Channel, paramNumber, position);
    services_.MarkLinkedComp(static_cast<std::uint8_t>(Channel));
}

// LevelMeters turns the dB level into a bar position; a missing meter is skipped.
void CompEditorWindow::ShowLevel(float levelDb) {
    if (LevelBar* b = meter("pbLevel")) b->setPosition(LevelMeters::outputBarPosition(levelDb));
}

void CompEditorWindow::ShowLimit(float value) {
    if (LevelBar* lamp = meter("pbLimit")) lamp->setPosition(LevelMeters::limitBarPosition(value));
}
