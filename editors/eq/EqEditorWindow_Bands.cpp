// The band column of the EQ windows: band selection, the one commit path with its Q rule,
// typed values, spin steps, the nudge keys and the EQ reset.
#include "editors/eq/EqEditorWindow.h"

#include "device/LUnitControl.h"
#include "device/McsCommands.h"
#include "display/Converters.h"
#include "display/LMyFFTDrawPhase.h"
#include "display/Plot.h"
#include "display/TMyPEQAllpass.h"
#include "editors/eq/TfmPeqRst.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"
#include "platform/Environment.h"
#include "platform/UpDown.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

namespace {

// The values entryCommit and spinStep take as `which`, choosing the frequency, gain or Q box, its
// spin and its table setter.
enum Box { Frequency, Gain, Q };

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

// Up and Down map to grid steps; any other direction value gives None, which makes spinStep commit
// the band again unchanged.
EqEntry::Step EqEditorWindow::stepOf(int direction) {
    switch (static_cast<UpDown::Direction>(direction)) {
    case UpDown::Direction::Up:
        return EqEntry::Step::Up;
    case UpDown::Direction::Down:
        return EqEntry::Step::Down;
    default:
        return EqEntry::Step::None;
    }
}

// Each code is clamped into its range before the narrowing cast, so an out-of-range frequency or Q
// code cannot wrap around in the record's 16- or 8-bit fields; a type of -1, for example, is
// stored as type 0.
PeqBandRecord EqEditorWindow::bandRecord(double hz, int gainCode, double q, int type) {
    PeqBandRecord r;
    r.freq = static_cast<std::uint16_t>(std::clamp(Converters::FreqToCode(hz), 0, FreqCodeMax));
    r.gain = static_cast<std::uint16_t>(std::clamp(gainCode, 0, GainCodeMax));
    r.q = static_cast<std::uint8_t>(std::clamp(Converters::QToCode(q), 0, QCodeMax));
    r.type = static_cast<std::uint8_t>(std::clamp(type, 0, EqTypeMax));
    return r;
}

// Null for any index outside the built selector buttons; callers read null as "no such band".
BitmapButton* EqEditorWindow::bandSelector(int band) const {
    return band >= 0 && band < static_cast<int>(rzbEq_.size())
               ? rzbEq_[static_cast<std::size_t>(band)]
               : nullptr;
}

// A combo with no selection (index -1), or an index past this family's bands, gives -1, and every
// band handler returns on it.
int EqEditorWindow::selectedBand() const {
    const int b = cbPeqBand_->currentIndex();
    return b >= 0 && b < family_.bands() ? b : -1;
}

// Only curves below HighPassTotal are band curves. A bypassed band is drawn flat (0 dB, Bypass
// filter) but keeps its frequency and Q. Nothing is drawn while the plot is hidden or stale.
void EqEditorWindow::setBandCurve(int band, double hz, double db, double q, int type, bool bypass) {
    if (band < 0 || band >= Plot::HighPassTotal || !plotLive()) return;
    CurvePlot->Curve[static_cast<std::size_t>(band)]->SetFilter(
        bypass ? 0.0 : db, hz, q, bypass ? FilterType::Bypass : filterTypeOfEqType(type));
}

// The button's tag is the band index. The band is made the table's current band and shown in the
// controls; nothing is stored or sent, and the highlight uses sum colour 0.
void EqEditorWindow::rzbEq1Click(BitmapButton* sender) {
    const int b = sender ? sender->tag() : -1;
    if (b < 0 || b >= family_.bands()) return;
    const double hz = peqPeq_->GetFreqValue(b);
    const double db = peqPeq_->GetGainValue(b);
    const double q = peqPeq_->GetQValue(b);
    const int type = peqPeq_->GetTypeValue(b);
    peqPeq_->SetNowIndex(b);
    ShowBand(b, Converters::FreqToCode(hz), Converters::GainToCode(db), Converters::QToCode(q),
             type, peqPeq_->GetBypassValue(b));
    if (!plotLive()) return;
    highlightBand(b, db, q, type, 0);
}

void EqEditorWindow::ShowBand(int band, int freqCode, int gainCode, int qCode, int type,
                              bool bypass) {
    {
        // Blocked so the combo's change handler does not click the selector again.
        const QSignalBlocker quiet(cbPeqBand_);
        cbPeqBand_->setCurrentIndex(band);
    }
    ShowFreqGain(freqCode, gainCode);
    edPeqQ_->setText(qs(EqEntry::qText(qCode)));
    {
        // Blocked so showing a band's type does not write it back into the table and queue a
        // redraw.
        const QSignalBlocker quiet(cbPeqType_);
        cbPeqType_->setCurrentIndex(type);
    }
    rzbBypass_->setDown(bypass);
}

void EqEditorWindow::ShowFreqGain(int freqCode, int gainCode) {
    edPeqFrequency_->setText(qs(EqEntry::shownFrequencyText(Converters::CodeToFreq(freqCode))));
    edPeqGain_->setText(qs(EqEntry::gainText(Converters::CodeToGain(gainCode))));
}

void EqEditorWindow::cbPeqBandChange() {
    // A combo choice takes the selector button's click path, so it behaves exactly like pressing
    // that band's button.
    if (BitmapButton* selector = bandSelector(cbPeqBand_->currentIndex())) selector->click();
}

void EqEditorWindow::cbPeqTypeChange() {
    const int b = selectedBand();
    if (b < 0) return;
    peqPeq_->SetTypeValue(b, cbPeqType_->currentIndex());
    // The Q box is refilled from the table after the type write, because the commit that write
    // sets off may have replaced Q by the Q rule.
    edPeqQ_->setText(qs(EqEntry::qText(Converters::QToCode(peqPeq_->GetQValue(b)))));
    QueueBandRedraw();
}

void EqEditorWindow::rzbBypassClick() {
    const int b = selectedBand();
    if (b < 0) return;
    peqPeq_->SetBypassValue(b, rzbBypass_->isDown());
    QueueBandRedraw();
}

void EqEditorWindow::peqPeqChange() {
    // A drag commits by itself; a change while the window is still being built (DragBlock
    // still 0) is no edit of the user's.
    if (DragBlock != -1) return;
    // The band the table reports as current; an index with no selector button ends the commit.
    const int b = peqPeq_->GetNowIndex();
    BitmapButton* selector = bandSelector(b);
    if (!selector) return;
    double hz = peqPeq_->GetFreqValue(b);
    const double db = peqPeq_->GetGainValue(b);
    double q = peqPeq_->GetQValue(b);
    const int type = peqPeq_->GetTypeValue(b);
    const bool bypass = peqPeq_->GetBypassValue(b);

    // The Q rule compares the new type with the type last stored in the model and may fall back to
    // the band's factory Q. When it yields a code, SetQValue re-enters this method and commits the
    // band with the new Q before this run goes on.
    const int stored = model_.GetPeqBand(Channel, b).type;
    if (const auto code = EqEntry::qRule(type, stored, q, model_.GetDefaultPeqBand(Channel, b).q)) {
        q = QTable[static_cast<std::size_t>(*code)];
        peqPeq_->SetQValue(b, *code); // commits the new Q at once (a nested run)
    }
    // The record is built with the Q the rule chose, so the model stores the rule's Q, not the one
    // the user left.
    const PeqBandRecord r = bandRecord(hz, Converters::GainToCode(db), q, type);
    selector->setDown(true);
    peqPeq_->SetNowIndex(b);

    // Frequency and Q as the pending redraw carries them (single precision): the timer that
    // follows every commit then finds the picture drawn and skips it, and the plot ends as
    // the timer's redraw always left it.
    drawBand({b, static_cast<float>(hz), db, static_cast<float>(q), type, bypass},
             commitSumColour());
    // Under Updating == 1 (a load) the commit only draws: nothing is stored, sent or marked.
    if (Updating == 1) return;

    // The stored band reaches the link group; linked windows are then marked so they reload it.
    model_.SetPeqBand(Channel, b, r, bypass ? 1 : 0);
    markLinked();
    RefreshPending = 0;
}

void EqEditorWindow::QueueBandRedraw() {
    const int b = selectedBand();
    if (b < 0) return;
    // Frequency and Q are narrowed to float here, which is why peqPeqChange draws with float-cast
    // values to match.
    PendFreq = static_cast<float>(peqPeq_->GetFreqValue(b));
    PendGain = peqPeq_->GetGainValue(b);
    PendQ = static_cast<float>(peqPeq_->GetQValue(b));
    PendType = peqPeq_->GetTypeValue(b);
    PendBand = b;
    PendBypass = peqPeq_->GetBypassValue(b) ? 1 : 0;
    // The timer is started only when idle and stops itself on firing, so a burst of edits gives
    // one redraw from the last snapshot.
    if (!tmMouseEqCurve_->isActive()) tmMouseEqCurve_->start();
}

void EqEditorWindow::tmMouseEqCurveTimer() {
    tmMouseEqCurve_->stop();
    // The sum is drawn in colour 0 here. Sum colour is no BandDraw input, so after a commit in the
    // channel colour this redraw is still skipped.
    drawBand({PendBand, PendFreq, PendGain, PendQ, PendType, PendBypass != 0}, 0);
}

// The band's curve, its marker and highlight, the sum in the given colour, the plot page.
// The commit and the timer after it usually ask for the same picture: the second is skipped.
void EqEditorWindow::drawBand(const BandDraw& d, int sumColour) {
    if (!plotLive()) return;
    // The plot's drawing mark moves whenever anything draws. For example, a commit draws band 2
    // and records mark 5; the timer then asks for the same inputs, finds mark 5 unchanged, and is
    // skipped and not counted.
    if (lastBandDraw_ == d && fftDraw_->DrawingMark() == lastBandDrawMark_) return;
    ++plotDraws_.band;
    setBandCurve(d.band, d.hz, d.db, d.q, d.type, d.bypass);
    highlightBand(d.band, d.db, d.q, d.type, sumColour);
    lastBandDraw_ = d;
    lastBandDrawMark_ = fftDraw_->DrawingMark();
}

void EqEditorWindow::highlightBand(int band, double db, double q, int type, int sumColour) {
    // CurvePlot is used unchecked; every caller tests plotLive first.
    CurvePlot->DrawBandMarker(band, static_cast<float>(db), 1);
    CurvePlot->ShowBandCurve(type, band, static_cast<float>(db), static_cast<float>(q), true);
    CurvePlot->DrawSumCurve(sumColour);
    fftDraw_->UpdateCurvePage();
}

void EqEditorWindow::DrawBandCurves() {
    drawBandCurves(0);
}

void EqEditorWindow::drawBandCurves(int sumColour) {
    if (!plotLive()) return;
    // Bounded by both the table's channel count and the family's band count. Every band is drawn
    // without a highlight, and the sum once at the end.
    for (int b = 0; b < peqPeq_->GetChannelNumber() && b < family_.bands(); ++b) {
        const double db = peqPeq_->GetGainValue(b);
        setBandCurve(b, peqPeq_->GetFreqValue(b), db, peqPeq_->GetQValue(b),
                     peqPeq_->GetTypeValue(b), peqPeq_->GetBypassValue(b));
        CurvePlot->DrawBandMarker(b, static_cast<float>(db), 1);
    }
    CurvePlot->DrawSumCurve(sumColour);
}

// ---- typed values ----

void EqEditorWindow::edPeqFrequencyCommit() {
    entryCommit(edPeqFrequency_, Frequency);
}

void EqEditorWindow::edPeqGainCommit() {
    entryCommit(edPeqGain_, Gain);
}

void EqEditorWindow::edPeqQCommit() {
    entryCommit(edPeqQ_, Q);
}

// An accepted text is written into the band table, which commits it (also when it gives
// the band's current value); a refused one is replaced by the band's value, caret at the end.
void EqEditorWindow::entryCommit(EditBox* box, int which) {
    const int b = selectedBand();
    if (b < 0) return;
    const std::string typed = box->text().toStdString();
    bool accepted = false;
    switch (which) {
    case Frequency:
        // The typed text is read as a grid code and converted back, so the table receives a grid
        // frequency and the box shows its standard text.
        if (const auto code = EqEntry::readFrequency(typed)) {
            const double hz = Converters::CodeToFreq(*code);
            peqPeq_->SetFreqValue(b, hz);
            box->setText(qs(EqEntry::frequencyText(hz)));
            accepted = true;
        } else {
            box->setText(qs(EqEntry::frequencyText(peqPeq_->GetFreqValue(b))));
        }
        break;
    case Gain:
        if (const auto db = EqEntry::readGain(typed)) {
            peqPeq_->SetGainValue(b, *db);
            box->setText(qs(EqEntry::gainText(*db)));
            accepted = true;
        } else {
            box->setText(qs(EqEntry::gainText(peqPeq_->GetGainValue(b))));
        }
        break;
    case Q:
        if (const auto code = EqEntry::readQ(typed)) {
            peqPeq_->SetQValue(b, *code);
            box->setText(qs(EqEntry::qText(*code)));
            accepted = true;
        } else {
            box->setText(qs(EqEntry::qText(Converters::QToCode(peqPeq_->GetQValue(b)))));
        }
        break;
    }
    // Only a refused entry moves the caret. Both outcomes queue a redraw of the band's values.
    if (!accepted) box->moveCaretToEnd();
    QueueBandRedraw();
}

// ---- spins and nudge keys ----

void EqEditorWindow::udPeqFrequencyChangingEx(int direction) {
    spinStep(Frequency, direction);
}

void EqEditorWindow::udPeqGainChangingEx(int direction) {
    spinStep(Gain, direction);
}

void EqEditorWindow::udPeqQChangingEx(int direction) {
    spinStep(Q, direction);
}

// One grid step from the band's value, never from the spin's position; at a bound, or for a
// request without direction, the band is committed again unchanged.
void EqEditorWindow::spinStep(int which, int direction) {
    if (Updating != 0) return; // also the request of the spin's own reseating below
    const int b = selectedBand();
    if (b < 0) return;
    const EqEntry::Step step = stepOf(direction);
    // While the spin is reseated, Updating stays 1, so the spin's own change request returns at
    // the guard. It is reset to 0 before the table write, so the commit stores instead of being
    // treated as a load.
    Updating = 1;
    switch (which) {
    case Frequency: {
        const int code =
            EqEntry::stepCode(Converters::FreqToCode(peqPeq_->GetFreqValue(b)), step, FreqCodeMax);
        udPeqFrequency_->setPosition(code);
        // The float value is used for both the box and the table, so the table holds exactly what
        // the pending redraw will carry.
        const float hz = static_cast<float>(Converters::CodeToFreq(code));
        edPeqFrequency_->setText(qs(EqEntry::frequencyText(hz)));
        Updating = 0;
        peqPeq_->SetFreqValue(b, hz);
        break;
    }
    case Gain: {
        const int code =
            EqEntry::stepCode(Converters::GainToCode(peqPeq_->GetGainValue(b)), step, GainCodeMax);
        udPeqGain_->setPosition(code);
        const double db = Converters::CodeToGain(code);
        edPeqGain_->setText(qs(EqEntry::gainText(db)));
        Updating = 0;
        peqPeq_->SetGainValue(b, db);
        break;
    }
    case Q: {
        const int code =
            EqEntry::stepCode(Converters::QToCode(peqPeq_->GetQValue(b)), step, QCodeMax);
        udPeqQ_->setPosition(code);
        edPeqQ_->setText(qs(EqEntry::qText(code)));
        Updating = 0;
        // Q goes into the table as a code, unlike frequency and gain, which go in as values.
        peqPeq_->SetQValue(b, code);
        break;
    }
    }
    QueueBandRedraw();
}

void EqEditorWindow::edFocusKeyDown(int key) {
    // The key selects a spin and a delta; a key that names no spin does nothing.
    const EqEntry::Nudge n = EqEntry::nudgeOf(key);
    UpDown* spin = n.spin == EqEntry::Spin::Frequency ? udPeqFrequency_
                   : n.spin == EqEntry::Spin::Gain    ? udPeqGain_
                   : n.spin == EqEntry::Spin::Q       ? udPeqQ_
                                                      : nullptr;
    if (spin) spin->setPosition(spin->position() + n.delta);
}

// ---- reset ----

void EqEditorWindow::vrbEqResetClick() {
    // With no reset dialog nothing happens; otherwise the dialog gets this channel and window and
    // runs modally.
    if (!fmPeqRst) return;
    fmPeqRst->SetChannel(Channel, *this);
    Environment::get().runModalFor(*this, *fmPeqRst);
}

void EqEditorWindow::ResetEq() {
    // The plan gives one frame per band from the model's factory bands; the record is converted to
    // its shown form before it is sent and put in the table.
    for (const EqEntry::ResetFrame& f : EqEntry::resetPlan(model_, Channel, family_.bands())) {
        const PeqBandRecord r = EqEntry::shownBand(f.record);
        peqPeq_->SetNowIndex(f.band);
        // Always queued, so a later coalescing frame cannot replace it.
        sink_.SendCommand(CM_MCS_PEQ(sink_.GetDeviceId(), static_cast<std::uint8_t>(Channel),
                                     static_cast<std::uint8_t>(f.band), r, 0),
                          Send::AlwaysQueue, Send::WireFrame);
        const double hz = Converters::CodeToFreq(r.freq);
        const double db = Converters::CodeToGain(r.gain);
        peqPeq_->SetEqParamValue(f.band, hz, r.q, db, r.type, false);
        // While the plot is hidden or stale, only the table changes; drawing is left to the next
        // show.
        if (!plotLive()) continue;
        setBandCurve(f.band, hz, db, qValueOfCode(r.q), r.type, false);
        CurvePlot->DrawBandMarker(f.band, static_cast<float>(db), 1);
    }
    {
        const QSignalBlocker quiet(cbPeqBand_);
        // Blocked so selecting band 1 does not click its selector here.
        cbPeqBand_->setCurrentIndex(0);
    }
    QueueBandRedraw();
    // The click shows band 1 in the controls and highlights it; rzbEq_ must hold at least one
    // button.
    rzbEq_.front()->click();
}
