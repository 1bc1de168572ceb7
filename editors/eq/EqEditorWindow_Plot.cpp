// The response plot of the EQ windows: the mouse on the plot (marker press, hover cursor,
// band drags), the magnitude/phase view, the parameter display and the whole-EQ bypass.
#include "editors/eq/EqEditorWindow.h"

#include "device/ChannelLayout.h"
#include "device/LUnitControl.h"
#include "device/McsCodes.h"
#include "device/McsCommands.h"
#include "display/LMyFFTDrawPhase.h"
#include "display/Plot.h"
#include "display/TMyPEQAllpass.h"
#include "editors/eq/PlotPointer.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"
#include "platform/WidgetColours.h"

#include <QEvent>
#include <QRadioButton>
#include <QTimer>

namespace {

// The view settings of the plot, in the order they are set.
struct ViewLook {
    int horzGrid;
    const char* yLabel;
    double yLabelScale;
};
constexpr ViewLook MagnitudeView{11, "dB", 1.0};
constexpr ViewLook PhaseView{7, "°", 10.0};
constexpr double ViewYMax = 18.0, ViewYMin = -18.0;

} // namespace

// Marks the EQ windows of the channel's link group, on the channel's side.
void EqEditorWindow::markLinked() {
    const auto ch = static_cast<std::uint8_t>(Channel);
    if (ChannelLayout::isInput(Channel))
        services_.MarkLinkedPeqIn(ch);
    else
        services_.MarkLinkedPeqOut(ch);
}

// ---- the mouse on the plot ----

namespace {

PlotPointer::Geometry geometryOf(LMyFFTDrawPhase& plot) {
    return {plot.GetPlotWidth(), plot.GetPlotHeight(), plot.XMin(),
            plot.XMax(),         plot.YMin(),          plot.YMax()};
}

// The pointer mapping counts from a plot area at a fixed offset in the control; this plot
// lays its area out itself, so the pointer is moved by the difference first, and a pixel
// maps onto the same grid point and level as on the original layout.
QPoint onFixedOffsets(LMyFFTDrawPhase& plot, int x, int y) {
    const QPoint page = plot.PlotPageRect().topLeft();
    return {x - page.x() + PlotPointer::PlotLeftPx, y - page.y() + PlotPointer::PlotTopPx};
}

// The markers drawn on the plot: the window's bands at their gains and the two handles.
std::vector<PlotPointer::Marker> markersOf(LMyFFTDrawPhase& plot, TMyPEQAllpass& bands,
                                           int bandCount) {
    std::vector<PlotPointer::Marker> markers;
    for (int b = 0; b < bandCount; ++b)
        markers.push_back({b, plot.GetBlockPos(b).x(), bands.GetGainValue(b)});
    for (int slot : {PlotPointer::HighPassSlot, PlotPointer::LowPassSlot})
        markers.push_back({slot, plot.GetBlockPos(slot).x(), 0.0});
    return markers;
}

} // namespace

void EqEditorWindow::fftDrawMouseDown(int button, unsigned, int x, int y) {
    DragBlock = -1;
    const auto markers = markersOf(*fftDraw_, *peqPeq_, family_.bands());
    const QPoint p = onFixedOffsets(*fftDraw_, x, y);
    const PlotPointer::Press press =
        PlotPointer::press(p.x(), p.y(), button == mbLeft, geometryOf(*fftDraw_), markers);
    DragBlock = press.dragBlock;
    for (int band : press.selected) {
        BitmapButton* selector = bandSelector(band);
        if (!selector) continue;
        selector->setDown(true);
        selector->click();
        edFocus_->setFocus(Qt::MouseFocusReason);
    }
}

void EqEditorWindow::fftDrawMouseMove(unsigned shift, int x, int y) {
    if (QPoint(x, y) == LastMousePos) return;
    LastMousePos = QPoint(x, y);
    // A drag whose button is no longer held lost its release (a modal box took the mouse):
    // it has ended, so the next band edit is committed again.
    if (DragBlock != -1 && !(shift & Shift::Left)) DragBlock = -1;
    const PlotPointer::Geometry g = geometryOf(*fftDraw_);
    const QPoint p = onFixedOffsets(*fftDraw_, x, y);
    if (DragBlock == -1) {
        const auto hit =
            PlotPointer::hover(p.x(), p.y(), g, markersOf(*fftDraw_, *peqPeq_, family_.bands()),
                               PlotPointer::hoverScale(logicalDpiX()));
        fftDraw_->setCursor(hit ? Qt::CrossCursor : Qt::ArrowCursor);
        return;
    }
    const PlotPointer::DragStep step = PlotPointer::dragStep(p.x(), p.y(), g);
    if (PlotPointer::isHandle(DragBlock))
        crossoverDrag(DragBlock == PlotPointer::HighPassSlot, step.hz);
    else
        bandDrag(DragBlock, step.hz, step.gain, step.gainCode);
}

void EqEditorWindow::fftDrawMouseUp() {
    DragBlock = -1;
}

// Every handled move stores and sends the band; its Q, type and bypass stay.
void EqEditorWindow::bandDrag(int band, double hz, double gain, int gainCode) {
    BitmapButton* selector = bandSelector(band);
    if (!selector) return;
    const double q = peqPeq_->GetQValue(band);
    const int type = peqPeq_->GetTypeValue(band);
    peqPeq_->SetFreqValue(band, hz); // the commit stands aside while DragBlock is set
    peqPeq_->SetGainValue(band, gain);
    selector->setDown(true);
    const bool bypass = peqPeq_->GetBypassValue(band);
    PendFreq = static_cast<float>(hz);
    PendGain = gain;
    PendQ = static_cast<float>(q);
    PendType = type;
    PendBand = band;
    PendBypass = bypass ? 1 : 0;
    if (!tmMouseEqCurve_->isActive()) tmMouseEqCurve_->start();
    const PeqBandRecord r = bandRecord(hz, gainCode, q, type);
    peqPeq_->SetNowIndex(band);
    ShowFreqGain(r.freq, r.gain);
    model_.SetPeqBand(Channel, band, r, bypass ? 1 : 0);
    markLinked();
    RefreshPending = 0;
}

bool EqEditorWindow::event(QEvent* event) {
    // A drag ends when the window loses the activation (a modal box, another window), even
    // though the plot never saw the release.
    if (event->type() == QEvent::WindowDeactivate) DragBlock = -1;
    return EditorWindow::event(event);
}

// ---- view, parameter display, whole-EQ bypass ----

void EqEditorWindow::rbShowGainClick() {
    if (viewMode_ == 1) showView(0);
}

void EqEditorWindow::rbShowPhaseClick() {
    if (viewMode_ == 0) showView(1);
}

// The view's grid and labels on the plot control.
void EqEditorWindow::applyViewLook(int mode) {
    const ViewLook& look = mode == 0 ? MagnitudeView : PhaseView;
    fftDraw_->SetNumHorzGrid(look.horzGrid);
    fftDraw_->SetYLabel(QString::fromUtf8(look.yLabel));
    fftDraw_->SetYLabelScale(look.yLabelScale);
    fftDraw_->SetYMax(ViewYMax);
    fftDraw_->SetYMin(ViewYMin);
}

// The chosen view's button is yellow, the other silver.
void EqEditorWindow::markView(int mode) {
    WidgetColours::setForeground(*(mode == 0 ? rbShowGain_ : rbShowPhase_), Qt::yellow);
    WidgetColours::setForeground(*(mode == 0 ? rbShowPhase_ : rbShowGain_), QColor("silver"));
}

// Without a live plot only the buttons follow; the show of the plot draws the view.
void EqEditorWindow::showView(int mode) {
    viewMode_ = mode;
    if (CurvePlot) CurvePlot->SetPhaseMode(static_cast<std::uint8_t>(mode));
    markView(mode);
    if (!plotLive()) {
        if (CurvePlot) applyViewLook(mode);
        return;
    }
    DrawBandCurves();
    DrawLpCurve();
    DrawHpCurve();
    applyViewLook(mode);
    const int b = peqPeq_->GetNowIndex();
    CurvePlot->ShowBandCurve(peqPeq_->GetTypeValue(b), b,
                             static_cast<float>(peqPeq_->GetGainValue(b)),
                             static_cast<float>(peqPeq_->GetQValue(b)), true);
    fftDraw_->UpdateCurvePage();
    rzgFft_->update();
}

void EqEditorWindow::vrbEqShowAllClick() {
    if (!fftDraw_) return; // the plot takes the button's state when it is built
    fftDraw_->SetParameterDisplay(vrbEqShowAll_->isDown());
    fftDraw_->update();
    rzgFft_->update();
}

// Toggles the whole-EQ bypass of the link group in the model; one frame for this channel,
// sent whatever the bulk-update flag says.
void EqEditorWindow::vrbEqBypassClick() {
    std::uint16_t mask = model_.GetEqBypassMask(Channel);
    const unsigned own = 1u << family_.bypassBit();
    const unsigned group = static_cast<unsigned>(services_.GetLinkGroup(Channel)) &
                           static_cast<unsigned>(family_.sideMask());
    const bool bypassed = (mask & own) != 0;
    // Clearing also clears the own bit, so a mask that lacks it cannot leave the EQ stuck.
    mask = static_cast<std::uint16_t>(bypassed ? mask & ~(group | own) : mask | group | own);
    DrawBypassBanner(!bypassed);
    model_.SetEqBypassMask(Channel, mask);
    // A full paint: the page is drawn again with the current text only.
    if (plotLive()) fftDraw_->update();
    markLinked();
    RefreshPending = 0;
    sink_.SendCommand(CM_MCS_CMD(sink_.GetDeviceId(), Mcs::MCS_EQ_BYPASS,
                                 static_cast<std::uint8_t>(Channel), bypassed ? 0 : 1),
                      Send::ReplaceWaiting, Send::WireFrame);
}
