// The views that follow the model: the full refresh of every window after a read, a recall
// or a file, the preset labels and the test-signal indicator.
#include "app/MainCaptions.h"
#include "app/TfmMain.h"
#include "device/ChannelLayout.h"
#include "device/LUnitControl.h"
#include "dialogs/TestSignal.h"
#include "dialogs/TfmTest.h"
#include "editors/dynamics/CompWindow.h"
#include "editors/dynamics/GateWindow.h"
#include "editors/dynamics/TfmInDelay.h"
#include "editors/dynamics/TfmLinkSel.h"
#include "editors/dynamics/TfmMatrix.h"
#include "editors/dynamics/TfmOutDelay.h"
#include "editors/eq/EqWindow.h"
#include "platform/BitmapButton.h"
#include "platform/TextCodec.h"
#include <QLabel>

void TfmMain::RefreshAll(LUnitControl& model) {
    session_->SetBulkUpdate(true); // the change handlers fired below send nothing
    showPresetLabels(model);
    loadEditorViews(model);
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch)
        showStrip(ch, model);
    showDiagramViews();
    loadDialogViews(model);
    session_->SetBulkUpdate(false);
}

// The gate, EQ, delay, matrix and compressor windows reload here, in this order: gates InA,
// InB; EQ InA, InB, Out1..Out6; input delay; output delay; matrix; compressors Out1..Out6.
void TfmMain::loadEditorViews(LUnitControl& model) {
    std::vector<EditorWindow*> windows;
    for (int ch = 0; ch < ChannelLayout::Inputs; ++ch)
        windows.push_back(GateWindowFor(ch));
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch)
        windows.push_back(EqWindowFor(ch));
    windows.push_back(fmInDelay);
    windows.push_back(fmOutDelay);
    windows.push_back(fmMatrix);
    for (int ch = ChannelLayout::FirstOutput; ch <= ChannelLayout::LastOutput; ++ch)
        windows.push_back(CompWindowFor(ch));
    for (EditorWindow* w : windows)
        if (w) w->LoadFromModel(&model);
}

// The block diagram shows the channel names, then redraws.
void TfmMain::showDiagramViews() {
    ShowChannelNames();
    RedrawDiagram();
}

// The link selection dialog shows each channel's link mask; the test-signal indicator and
// dialog follow the model's test mode.
void TfmMain::loadDialogViews(LUnitControl& model) {
    if (fmLinkSel)
        for (int ch = 0; ch < ChannelLayout::Channels; ++ch)
            fmLinkSel->ShowLinkMask(ch, model.GetLinkMask(ch));
    ShowTestSignal();
    if (fmTest) fmTest->ShowTestMode(model.GetTestMode(), model.GetSineIndex());
}

void TfmMain::ShowPresetLabels() {
    showPresetLabels(model());
}

void TfmMain::showPresetLabels(const LUnitControl& model) {
    label("lbPstNum")
        ->setText(MainCaptions::presetNumberText(Translate("SID_PRESET"),
                                                 session_->exchange().currentPreset()));
    // The number's own name where the processor listed it with the number (see
    // DeviceExchange::currentPresetName), else the model's.
    const std::optional<BSTM>& listed = session_->exchange().currentPresetName();
    label("lbPstName")
        ->setText(TextCodec::nameFromBytes(std::span<const std::uint8_t>(
            listed ? listed->data() : model.GetPresetName(), TextCodec::PresetNameSize)));
}

void TfmMain::ShowReadFinished() {
    EnableLinkButton();
    button("rzbMenuLink")->setDown(false);
    button("rzbMenuLink")->setDown(true);
}

void TfmMain::ShowTestSignal() {
    const auto indicator = TestSignal::indicatorFor(model().GetTestMode(), model().GetSineIndex());
    if (!indicator) return;
    auto* text = findChild<QLabel*>("lbInSource");
    auto* lamp = findChild<QWidget*>("ledInSource");
    if (text) {
        text->setText(indicator->text);
        text->setVisible(indicator->visible);
    }
    if (lamp) lamp->setVisible(indicator->visible);
}
