// The crossover side of the EQ windows: the high- and low-pass frequency and type controls,
// typed and stepped entry, the drag of a crossover handle on the plot and the delayed redraw
// of the crossover curves.
#include "editors/eq/EqEditorWindow.h"

#include "device/LUnitControl.h"
#include "display/Converters.h"
#include "display/LMyFFTDrawPhase.h"
#include "display/Plot.h"
#include "editors/eq/Crossover.h"
#include "platform/EditBox.h"
#include "platform/UpDown.h"

#include <QComboBox>
#include <QPalette>
#include <QTimer>

#include <algorithm>

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// The stored code is capped at FreqCodeMax, so a larger value from the device shows and steps as
// the top of the grid; the type goes through Crossover::shownType.
int sideCode(const CrossoverRecord& r, bool isHighPass) {
    return std::min<int>(isHighPass ? r.hpFreq : r.lpFreq, FreqCodeMax);
}

int sideType(const CrossoverRecord& r, bool isHighPass) {
    return Crossover::shownType(isHighPass ? r.hpType : r.lpType);
}

// Both values are clamped as ints before they are narrowed. A code of -3 stores 0 and a code above
// FreqCodeMax stores FreqCodeMax, so neither wraps in the uint16_t or uint8_t cast.
void setSide(CrossoverRecord& r, bool isHighPass, int code, int type) {
    const auto c = static_cast<std::uint16_t>(std::clamp(code, 0, FreqCodeMax));
    const auto t = static_cast<std::uint8_t>(std::clamp(type, 0, XoverTypeMax));
    if (isHighPass) {
        r.hpFreq = c;
        r.hpType = t;
    } else {
        r.lpFreq = c;
        r.lpType = t;
    }
}

} // namespace

// Every call in this file passes Plot::HighPassTotal as firstCurve, whichever side it computes;
// without a live plot nothing is computed.
void EqEditorWindow::CalcHpLpCurve(bool isHighPass, int type, double hz, int firstCurve) {
    if (!plotLive()) return;
    Crossover::CalcHpLpCurve(*CurvePlot, isHighPass, type, hz, firstCurve);
}

void EqEditorWindow::drawSide(bool isHighPass) {
    if (!plotLive()) return;
    // Draws from the stored record, not from the boxes' text.
    const CrossoverRecord r = model_.GetCrossover(Channel);
    const float hz = static_cast<float>(Converters::CodeToFreq(sideCode(r, isHighPass)));
    CalcHpLpCurve(isHighPass, sideType(r, isHighPass), hz, Plot::HighPassTotal);
    CurvePlot->DrawSumCurve(0);
}

void EqEditorWindow::DrawHpCurve() {
    drawSide(true);
}

void EqEditorWindow::DrawLpCurve() {
    drawSide(false);
}

// The side's total becomes the highlighted curve, then the sum and the plot page.
void EqEditorWindow::sideRedraw(bool isHighPass) {
    if (!plotLive()) return;
    const int curve = isHighPass ? Plot::HighPassTotal : Plot::LowPassTotal;
    CurvePlot->ShowBandCurve(curve, curve, 0.0f, 0.0f, true);
    CurvePlot->DrawSumCurve(0);
    fftDraw_->UpdateCurvePage();
}

void EqEditorWindow::tmHpLpCurveTimer() {
    // Stopped first so each firing handles only the latest pending values. Steps and drags that
    // arrive while it runs only overwrite PendXoverFreq, PendXoverType and PendIsHp, so a burst
    // costs one curve computation.
    tmHpLpCurve_->stop();
    CalcHpLpCurve(PendIsHp == 1, PendXoverType, PendXoverFreq, Plot::HighPassTotal);
    sideRedraw(PendIsHp == 1);
}

// Stores the side into the link group and sends it; marks the linked windows. The window's
// own mark stays, so it reloads at its next activation.
void EqEditorWindow::crossoverCommit(bool isHighPass, const CrossoverRecord& record) {
    if (isHighPass)
        model_.SetHighPass(Channel, record);
    else
        model_.SetLowPass(Channel, record);
    markLinked();
}

void EqEditorWindow::edLowFrequencyCommit() {
    crossoverEntry(true);
}

void EqEditorWindow::edUpFrequencyCommit() {
    crossoverEntry(false);
}

void EqEditorWindow::crossoverEntry(bool isHighPass) {
    EditBox* box = isHighPass ? edLowFrequency_ : edUpFrequency_;
    CrossoverRecord r = model_.GetCrossover(Channel);
    double hz = 0.0;
    // An accepted text is committed at its code with the side's type unchanged, and the box is
    // rewritten in the typed format. A refused text is replaced by the stored frequency with the
    // caret at the end, and nothing is sent.
    if (const auto typed = Crossover::parseTypedFreq(box->text().toStdString())) {
        hz = typed->hz;
        setSide(r, isHighPass, typed->code, sideType(r, isHighPass));
        crossoverCommit(isHighPass, r);
        box->setText(qs(Crossover::freqText(hz, Crossover::FreqTextKind::Typed)));
    } else {
        hz = Converters::CodeToFreq(sideCode(r, isHighPass));
        box->setText(qs(Crossover::freqText(hz, Crossover::FreqTextKind::Typed)));
        box->moveCaretToEnd();
    }
    // Either way the curve is recomputed from hz, which after a typed entry is the hz the parser
    // returned rather than the frequency of the stored code.
    CalcHpLpCurve(isHighPass, sideType(r, isHighPass), hz, Plot::HighPassTotal);
    sideRedraw(isHighPass);
}

void EqEditorWindow::udLowFrequencyChangingEx(int direction) {
    crossoverStep(true, direction);
}

void EqEditorWindow::udUpFrequencyChangingEx(int direction) {
    crossoverStep(false, direction);
}

// One grid step from the stored code; at a bound the unchanged record is committed again.
void EqEditorWindow::crossoverStep(bool isHighPass, int direction) {
    if (Updating != 0) return; // also the request of the spin's own reseating below
    // Cleared only after the commit, so crossoverTypeChange also returns at its guard while a step
    // is in progress.
    Updating = 1;
    CrossoverRecord r = model_.GetCrossover(Channel);
    const EqEntry::Step step = stepOf(direction);
    // Example: stored code 120 with a down step gives 119; code FreqCodeMax with an up step stays
    // FreqCodeMax.
    const int code = EqEntry::stepCode(sideCode(r, isHighPass), step, FreqCodeMax);
    const int type = sideType(r, isHighPass);
    setSide(r, isHighPass, code, type);
    (isHighPass ? udLowFrequency_ : udUpFrequency_)->setPosition(code);
    const float hz = static_cast<float>(Converters::CodeToFreq(code));
    (isHighPass ? edLowFrequency_ : edUpFrequency_)
        ->setText(qs(Crossover::freqText(hz, Crossover::FreqTextKind::Stepped)));
    PendXoverFreq = hz;
    PendXoverType = type;
    PendIsHp = isHighPass ? 1 : 0;
    // Starting only an idle timer keeps rapid steps from pushing the redraw further out; the
    // pending values set above are what it draws.
    if (!tmHpLpCurve_->isActive()) tmHpLpCurve_->start();
    crossoverCommit(isHighPass, r);
    Updating = 0;
}

void EqEditorWindow::cbLowTypeChange() {
    crossoverTypeChange(true);
}

void EqEditorWindow::cbUpTypeChange() {
    crossoverTypeChange(false);
}

void EqEditorWindow::crossoverTypeChange(bool isHighPass) {
    if (Updating != 0) return;
    const int type = (isHighPass ? cbLowType_ : cbUpType_)->currentIndex();
    // QComboBox reports -1 when nothing is selected; then nothing is stored or drawn.
    if (type < 0) return;
    CrossoverRecord r = model_.GetCrossover(Channel);
    // The frequency code is stored again as capped by sideCode, so only the type changes.
    setSide(r, isHighPass, sideCode(r, isHighPass), type);
    crossoverCommit(isHighPass, r);
    CalcHpLpCurve(isHighPass, type, Converters::CodeToFreq(sideCode(r, isHighPass)),
                  Plot::HighPassTotal);
    sideRedraw(isHighPass);
}

void EqEditorWindow::crossoverDrag(bool isHighPass, double hz) {
    CrossoverRecord r = model_.GetCrossover(Channel);
    EditBox* box = isHighPass ? edLowFrequency_ : edUpFrequency_;
    // An unselected combo (-1) is taken as type 0 here, whereas crossoverTypeChange returns.
    const int type = std::max(0, (isHighPass ? cbLowType_ : cbUpType_)->currentIndex());
    box->setText(qs(Crossover::freqText(hz, Crossover::FreqTextKind::Stepped)));
    // The box shows hz in the stepped format while the record stores its code; the curve itself
    // waits for the timer.
    setSide(r, isHighPass, Converters::FreqToCode(hz), type);
    PendXoverFreq = static_cast<float>(hz);
    PendXoverType = type;
    PendIsHp = isHighPass ? 1 : 0;
    if (!tmHpLpCurve_->isActive()) tmHpLpCurve_->start();
    crossoverCommit(isHighPass, r);
    // Sets the box's text colour to black on each drag step.
    QPalette black = box->palette();
    black.setColor(QPalette::Text, Qt::black);
    box->setPalette(black);
}
