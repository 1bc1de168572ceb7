#include "editors/dynamics/CompEditorWindow.h"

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
    {"lbCompAttack", "SID_COMP_ATTACK"},       {"lbCompRelease", "SID_COMP_RELEASE"},
    {"lbCompRatio", "SID_COMP_RATIO"},         {"lbCompKnee", "SID_COMP_KNEE"},
    {"lbCompThreshold", "SID_COMP_THRESHOLD"},
};

// Indexed by CompEditorWindow::Param; the parameter numbers are those of SetCompParam.
constexpr DynamicsParam Params[] = {
    {"isCompThreshold", "edCompThreshold", nullptr, nullptr, nullptr, nullptr, -180, 40, 6, -180,
     "+12.0", BoxRule::Threshold, 0, false, false},
    {"isCompAttack", "edCompAttack", "udCompAttack", "lbCompAttack", "lbCompAttackUnit", "ms", 0,
     998, 10, 50, "50", BoxRule::Time, 1, true, false},
    {"isCompRelease", "edCompRelease", "udCompRelease", "lbCompRelease", "lbCompReleaseUnit", "ms",
     9, 2999, 10, 499, "500", BoxRule::Time, 2, true, false},
    {"isCompRatio", "edCompRatio", "udCompRatio", "lbCompRatio", "lbCompRatioUnit", ": 1", 0, 15, 1,
     0, "1", BoxRule::Ratio, 3, false, true},
    {"isCompKnee", "edCompKnee", "udCompKnee", "lbCompKnee", "lbCompKneeUnit", "dB", 0, 12, 1, 0,
     "0", BoxRule::Knee, 4, false, true},
};

constexpr int CurvePoints = 4;
constexpr int MarkerPoints = 1;

} // namespace

CompEditorWindow::CompEditorWindow(const CompWindowSpec& family, QWidget* parent)
    : DynamicsEditorWindow(family.objectName, "SID_COMP", family.suffix, Captions, Params,
                           Look{"ipComp", 361, "rzgComp", "lbCompInput", "lbCompOutput",
                                "lbCompThreshold", true, true, family.headUnit, 9},
                           parent),
      family_(family) {
    // The curve of the design values until the first load.
    plot()->addXY(0, 20, 20);
    plot()->addXY(0, -10, -10);
    plot()->addXY(0, -10, -10);
    plot()->addXY(0, -100, -100);
    plot()->addXY(1, 19.8, 20.4);
    Channel = family.channel;
}

void CompEditorWindow::LoadFromModel(LUnitControl* model) {
    if (!model) return;
    const CompressorRecord r = model->GetCompressor(Channel);
    TrackBar* threshold = bar(Threshold);
    if (!threshold) return;
    const int t = loadBar(Threshold, r.threshold + threshold->minimum());
    setBoxText(Threshold, DynamicsEntry::thresholdText(t));
    setBoxText(Ratio, DynamicsEntry::boxText(BoxRule::Ratio, loadBar(Ratio, r.ratio)));
    setBoxText(Knee, DynamicsEntry::boxText(BoxRule::Knee, loadBar(Knee, r.knee)));
    loadBar(Attack, r.attack);
    setBoxText(Attack, DynamicsEntry::loadedTimeText(r.attack));
    loadBar(Release, r.release);
    setBoxText(Release, DynamicsEntry::loadedTimeText(r.release));
    DrawTransferCurve();
}

void CompEditorWindow::DrawTransferCurve() {
    TrackBar* threshold = bar(Threshold);
    TrackBar* knee = bar(Knee);
    TrackBar* ratio = bar(Ratio);
    if (!threshold || !knee || !ratio) return;
    const auto c = DynamicsCurve::compressorCurve(
        threshold->position(), knee->position(),
        ratio->position() == ratio->maximum() ? DynamicsEntry::LimiterIndex : ratio->position());
    plot()->deletePoints(0, CurvePoints);
    for (const auto& p : c.curve)
        plot()->addXY(0, p.x, p.y);
    plot()->deletePoints(1, MarkerPoints);
    plot()->addXY(1, c.marker.x, c.marker.y);
}

void CompEditorWindow::store(int paramNumber, int position) {
    if (!fmMain) return;
    fmMain->SetCompParam(Channel, paramNumber, position);
    fmMain->MarkLinkedComp(static_cast<std::uint8_t>(Channel));
}

void CompEditorWindow::ShowLevel(float levelDb) {
    if (LevelBar* b = meter("pbLevel")) b->setPosition(LevelMeters::outputBarPosition(levelDb));
}

void CompEditorWindow::ShowLimit(float value) {
    if (LevelBar* lamp = meter("pbLimit")) lamp->setPosition(LevelMeters::limitBarPosition(value));
}
