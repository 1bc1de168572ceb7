// The level meters: while connected and idle the editor polls the processor's levels
// (tmInLevelDet) and shows each reply on the strips' bars and the outputs' limit lamps.
// A limit report lights a lamp only while that output's compressor has a ratio above 1.0.
#include "app/TfmMain.h"
#include "device/ChannelLayout.h"
#include "device/LUnitControl.h"
#include "device/LevelMeters.h"
#include "editors/dynamics/CompWindow.h"
#include "editors/dynamics/GateWindow.h"
#include "editors/dynamics/TfmMatrix.h"
#include "platform/LevelBar.h"
#include <QWidget>

void TfmMain::StopMeters() {
    session_->StopMeters();
}

void TfmMain::StartMeters() {
    session_->StartMeters();
}

void TfmMain::OnLevelsReply(const BSTM& payload) {
    const std::optional<LevelMeters::LevelReading> reading = LevelMeters::decodeLevels(payload);
    if (!reading) return;
    std::array<std::uint8_t, ChannelLayout::Outputs> ratio{};
    for (int ch = ChannelLayout::FirstOutput; ch <= ChannelLayout::LastOutput; ++ch)
        ratio[std::size_t(ChannelLayout::sideBit(ch))] = Model->GetCompressor(ch).ratio;
    const LevelMeters::MeterView view = LevelMeters::meterView(*reading, ratio);
    showEditorMeters(view, false);
    showMeters(view);
}

void TfmMain::ResetMeters() {
    const LevelMeters::MeterView quiet = LevelMeters::quietView();
    showMeters(quiet);
    showEditorMeters(quiet, true);
    // The test-signal indicator goes with the meters.
    for (const char* indicator : {"lbInSource", "ledInSource"})
        if (auto* w = findChild<QWidget*>(indicator)) w->hide();
}

void TfmMain::showMeters(const LevelMeters::MeterView& view) {
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch)
        if (LevelBar* bar = levelBar(ch)) bar->setPosition(view.bar[std::size_t(ch)]);
    for (int ch = ChannelLayout::FirstOutput; ch <= ChannelLayout::LastOutput; ++ch)
        if (LevelBar* lamp = limitLamp(ch))
            lamp->setPosition(view.limit[std::size_t(ChannelLayout::sideBit(ch))]);
}

// The gate, compressor and matrix windows follow the same reading; the matrix window's limit
// lamps are only put out by a reset, a reading leaves them alone.
void TfmMain::showEditorMeters(const LevelMeters::MeterView& view, bool reset) {
    for (int ch = 0; ch < ChannelLayout::Inputs; ++ch)
        if (auto* gate = GateWindowFor(ch)) gate->ShowLevel(view.levelDb[std::size_t(ch)]);
    for (int ch = ChannelLayout::FirstOutput; ch <= ChannelLayout::LastOutput; ++ch) {
        const float limit = float(view.limit[std::size_t(ChannelLayout::sideBit(ch))]);
        if (fmMatrix) {
            fmMatrix->ShowLevel(ch, view.levelDb[std::size_t(ch)]);
            if (reset) fmMatrix->ShowLimit(ch, limit);
        }
        if (auto* comp = CompWindowFor(ch)) {
            comp->ShowLevel(view.levelDb[std::size_t(ch)]);
            comp->ShowLimit(limit);
        }
    }
}
