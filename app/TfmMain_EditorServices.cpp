// The services the editor windows are handed: link groups and the marks of their windows,
// channel copy and reload, the compressor and gate setters; and the code converters under
// the program's names, which hand over to display/Converters.
#include "app/TfmMain.h"
#include "device/ChannelLayout.h"
#include "device/LUnitControl.h"
#include "display/Converters.h"
#include "editors/dynamics/CompWindow.h"
#include "editors/dynamics/GateWindow.h"
#include "editors/eq/EqWindow.h"
#include "platform/BitmapButton.h"
#include "platform/TextCodec.h"
#include "services/DynamicsParams.h"

namespace {

constexpr int ThresholdOffset = 180; // threshold words hold half-dB steps + 180

using ChannelLayout::isChannel;
using ChannelLayout::isInput;
using ChannelLayout::isOutput;

// Sets the threshold, attack or release word that compressor and gate records share (the same
// numbers in CompParam and GateParam); returns false for any other parameter, which the caller
// handles.
template <typename Record> bool setSharedDynamicsParam(Record& r, int p, int v) {
    switch (p) {
    case CompParam::Threshold:
        r.threshold = static_cast<std::uint16_t>(v + ThresholdOffset);
        return true;
    case CompParam::Attack:
        r.attack = static_cast<std::uint16_t>(v);
        return true;
    case CompParam::Release:
        r.release = static_cast<std::uint16_t>(v);
        return true;
    default:
        return false;
    }
}

} // namespace

int TfmMain::QToCode(double q) const {
    return Converters::QToCode(q);
}

int TfmMain::GainToCode(double dB) const {
    return Converters::GainToCode(dB);
}

int TfmMain::FreqToCode(double hz) const {
    return Converters::FreqToCode(hz);
}

double TfmMain::CodeToFreq(int code) const {
    return Converters::CodeToFreq(code);
}

double TfmMain::CodeToGain(int code) const {
    return Converters::CodeToGain(code);
}

std::string TfmMain::WideToAnsi(const QString& text) const {
    return TextCodec::WideToAnsi(text);
}

void TfmMain::CopyChannel(int src, int dst, bool refresh) {
    if (src == dst || !isChannel(src) || !isChannel(dst)) return;
    if (session_->exchange().RequestChannelCopy(src, dst, refresh)) return;
    for (int j : model().LinkedChannels(dst))
        model().CopyChannel(src, j);
    if (refresh) RefreshAll(model());
}

void TfmMain::ReloadParameters() {
    if (!session_->exchange().RequestReread()) {
        RefreshAll(model());
        return;
    }
    if (BitmapButton* b = button("rzbMenuLink")) b->setFocus();
}

void TfmMain::SetLinkMask(int ch, int mask) {
    model().SetLinkMask(ch, static_cast<std::uint16_t>(mask));
}

int TfmMain::GetLinkGroup(int ch) const {
    return model().GetLinkGroup(ch);
}

void TfmMain::MarkLinkedPeqIn(std::uint8_t ch) {
    markLinked(EditorFamily::PeqIn, ch);
}

void TfmMain::MarkLinkedPeqOut(std::uint8_t ch) {
    markLinked(EditorFamily::PeqOut, ch);
}

void TfmMain::MarkLinkedComp(std::uint8_t ch) {
    markLinked(EditorFamily::Comp, ch);
}

void TfmMain::MarkLinkedGate(std::uint8_t ch) {
    markLinked(EditorFamily::Gate, ch);
}

void TfmMain::markLinked(EditorFamily family, int ch) {
    const bool inputs = family == EditorFamily::PeqIn || family == EditorFamily::Gate;
    if (inputs ? !isInput(ch) : !isOutput(ch)) return;
    for (int j : model().LinkedChannels(ch))
        markEditor(family, j);
}

// Sets RefreshPending of the family's editor window of channel ch (EQ InA/InB, EQ
// Out1..Out6, compressor Out1..Out6, gate InA/InB).
void TfmMain::markEditor(EditorFamily family, int ch) {
    EditorWindow* w = nullptr;
    switch (family) {
    case EditorFamily::PeqIn:
    case EditorFamily::PeqOut:
        w = EqWindowFor(ch);
        break;
    case EditorFamily::Comp:
        w = CompWindowFor(ch);
        break;
    case EditorFamily::Gate:
        w = GateWindowFor(ch);
        break;
    }
    if (w) w->SetRefreshPending();
}

void TfmMain::SetCompParam(int ch, int p, int v) {
    if (!isOutput(ch)) return;
    CompressorRecord r = model().GetCompressor(ch);
    if (!setSharedDynamicsParam(r, p, v)) {
        if (p == CompParam::Ratio)
            r.ratio = static_cast<std::uint8_t>(v);
        else if (p == CompParam::Knee)
            r.knee = static_cast<std::uint8_t>(v);
    }
    if (!session_->commands().IsBulkUpdate()) model().SetCompressor(ch, r);
}

void TfmMain::SetGateParam(int ch, int p, int v) {
    if (!isInput(ch)) return;
    GateRecord r = model().GetGate(ch);
    if (!setSharedDynamicsParam(r, p, v) && p == GateParam::Hold)
        r.hold = static_cast<std::uint16_t>(v);
    if (!session_->commands().IsBulkUpdate()) model().SetGate(ch, r);
}
