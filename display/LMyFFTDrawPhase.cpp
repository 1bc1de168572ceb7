/*
 * A Qt plotting widget that draws a list of x/y series onto separate paint pages (plot, axis
 * labels, titles, coordinate readout, right margin) and composes them onto the screen in
 * paintEvent. Property setters store a value and, when autoRedraw_ is on, redraw only the part it
 * affects. Setters that change text, fonts or shown parts first lay the pages out again through
 * ResizePaintPage, which runs PlotLayoutCalc and copies the plot page's geometry into scale_.
 * Adding, removing or copying plots recomputes the auto-scaled limits before drawing. Page updates
 * request copy-only repaints, while other paints redraw everything first. Mouse events are turned
 * into a shift state and sent either to the built-in handlers or to signals.
 */
#include "display/LMyFFTDrawPhase.h"

#include "display/PlotGrid.h"
#include "display/PlotLabels.h"
#include "display/PlotLayout.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr int DefaultWidth = 500;  // pixels
constexpr int DefaultHeight = 250; // pixels
constexpr int MaxPointSize = 10;   // pixels, half the side of a plot square
} // namespace

// The font colours are set before applyFonts so that each page receives them. Because the pages
// cover the whole widget, WA_OpaquePaintEvent lets Qt skip erasing the background. resize followed
// by ensureLayout lays the pages out for the default size.
LMyFFTDrawPhase::LMyFFTDrawPhase(QWidget* parent) : QWidget(parent) {
    plotTitleFont_.color = PlotColors::Lime;
    axisTitleFont_.color = PlotColors::Lime;
    axisLabelFont_.color = PlotColors::Yellow;
    mouseCoordFont_.color = PlotColors::Lime;
    applyFonts();
    canvasFamily_ = font().family();
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true); // moves without a button raise OnMouseMove, as the editors expect
    resize(DefaultWidth, DefaultHeight);
    ensureLayout();
}

LMyFFTDrawPhase::~LMyFFTDrawPhase() = default;

// Unlike isVisible, this is false only after the widget was explicitly hidden. A widget that has
// not been shown yet, or whose parent is hidden, still counts as visible.
bool LMyFFTDrawPhase::visibleProperty() const {
    return !(testAttribute(Qt::WA_WState_ExplicitShowHide) && testAttribute(Qt::WA_WState_Hidden));
}

int LMyFFTDrawPhase::gridPoints() const {
    return PlotGrid::gridPoints(FFTNuimber);
}
double LMyFFTDrawPhase::topFrequency() const {
    return PlotGrid::topFrequency(SampleRate);
}

// ---- property setters ------------------------------------------------------------------

void LMyFFTDrawPhase::Change() {
    emit OnChange();
}

void LMyFFTDrawPhase::SetColor(PlotColor c) {
    color_ = c;
    if (autoRedraw_) Redraw();
}

void LMyFFTDrawPhase::SetAxisColor(PlotColor c) {
    axisColor_ = c;
    DrawAxis();
}

void LMyFFTDrawPhase::SetAxisStyle(TMyAxisStyle s) {
    axisStyle_ = s;
    if (autoRedraw_) DrawPlotsAndLabels();
}

// A log axis needs positive limits: none gives 1..10, a non-positive minimum a decade.
void LMyFFTDrawPhase::makeLogLimits(double& max, double& min) {
    if (max <= 0.0) {
        max = 10.0;
        min = 1.0;
    } else if (min <= 0.0) {
        min = max * 0.1;
    }
    scale_.storeLogs();
}

// The auto-scaled limits are found first, so the log fix-up works on current values. With
// auto-scale off, the stored limits are fixed up instead.
void LMyFFTDrawPhase::SetXAxisFormat(TMyAxisFormat f) {
    scale_.xFormat = f;
    FindXMaxMin();
    if (f == TMyAxisFormat::Log) makeLogLimits(scale_.xMax, scale_.xMin);
    if (autoRedraw_) DrawPlotsAndLabels();
}

void LMyFFTDrawPhase::SetYAxisFormat(TMyAxisFormat f) {
    scale_.yFormat = f;
    FindYMaxMin();
    if (f == TMyAxisFormat::Log) makeLogLimits(scale_.yMax, scale_.yMin);
    if (autoRedraw_) DrawPlotsAndLabels();
}

// Labels and titles take room from the plot page, so the pages are laid out again.
void LMyFFTDrawPhase::setLayoutFlag(bool& flag, bool v) {
    // The layout may itself switch the part back off when it does not fit, because ResizePaintPage
    // copies the layout's show flags back.
    flag = v;
    ResizePaintPage();
    if (autoRedraw_) Redraw();
}

void LMyFFTDrawPhase::SetShowXLabel(bool v) {
    setLayoutFlag(showXLabel_, v);
}

void LMyFFTDrawPhase::SetShowYLabel(bool v) {
    setLayoutFlag(showYLabel_, v);
}

void LMyFFTDrawPhase::SetShowXTitle(bool v) {
    setLayoutFlag(showXTitle_, v);
}

void LMyFFTDrawPhase::SetShowYTitle(bool v) {
    setLayoutFlag(showYTitle_, v);
}

void LMyFFTDrawPhase::SetShowPlotTitle(bool v) {
    setLayoutFlag(showPlotTitle_, v);
}

void LMyFFTDrawPhase::SetYLabelFormat(TStringFloatFormat f) {
    setLayoutProperty(yLabelFormat_, f, showYLabel_);
}
void LMyFFTDrawPhase::SetYLabelPrecision(int v) {
    setLayoutProperty(yLabelPrecision_, v, showYLabel_);
}
void LMyFFTDrawPhase::SetYLabelDigits(int v) {
    setLayoutProperty(yLabelDigits_, v, showYLabel_);
}
void LMyFFTDrawPhase::SetXLabelFormat(TStringFloatFormat f) {
    setLayoutProperty(xLabelFormat_, f, showXLabel_);
}
void LMyFFTDrawPhase::SetXLabelPrecision(int v) {
    setLayoutProperty(xLabelPrecision_, v, showXLabel_);
}
void LMyFFTDrawPhase::SetXLabelDigits(int v) {
    setLayoutProperty(xLabelDigits_, v, showXLabel_);
}

// No relayout happens here: only the coordinate page is cleared to the background colour and
// queued, and the plots are redrawn. When the widget is explicitly hidden or auto-redraw is off,
// only the flag changes.
void LMyFFTDrawPhase::SetShowCoordinates(bool v) {
    showCoordinates_ = v;
    if (visibleProperty() && autoRedraw_) {
        page(Page::Coord).Clear(color_);
        UpdatePaintPage(Page::Coord);
        DrawAllPlots();
    }
}

void LMyFFTDrawPhase::SetYAutoScale(bool v) {
    yAutoScale_ = v;
    FindYMaxMin();
    if (autoRedraw_) DrawPlotsAndLabels();
}

void LMyFFTDrawPhase::SetXAutoScale(bool v) {
    xAutoScale_ = v;
    FindXMaxMin();
    if (autoRedraw_) DrawPlotsAndLabels();
}

void LMyFFTDrawPhase::SetYLabelScale(double v) {
    yLabelScale_ = v;
    if (autoRedraw_) DrawPlotsAndLabels();
}

void LMyFFTDrawPhase::setLimit(double& limit, double v) {
    // A non-finite limit is ignored, leaving the scale untouched.
    if (!std::isfinite(v)) return;
    limit = v;
    CompareMaxMin();
    CalculateLogMaxMin();
    if (autoRedraw_) DrawPlotsAndLabels();
}

void LMyFFTDrawPhase::SetYMax(double v) {
    setLimit(scale_.yMax, v);
}

void LMyFFTDrawPhase::SetYMin(double v) {
    setLimit(scale_.yMin, v);
}

void LMyFFTDrawPhase::SetXMax(double v) {
    setLimit(scale_.xMax, v);
}

void LMyFFTDrawPhase::SetXMin(double v) {
    setLimit(scale_.xMin, v);
}

void LMyFFTDrawPhase::SetPointSize(int v) {
    // The point size is kept between 1 and 10 pixels.
    pointSize_ = std::clamp(v, 1, MaxPointSize);
    if (autoRedraw_) DrawAllPlots();
}

void LMyFFTDrawPhase::SetShowHorzGrid(bool v) {
    showHorzGrid_ = v;
    if (autoRedraw_) DrawAllPlots();
}
void LMyFFTDrawPhase::SetShowVertGrid(bool v) {
    showVertGrid_ = v;
    if (autoRedraw_) DrawAllPlots();
}
void LMyFFTDrawPhase::SetShowHorzTicks(bool v) {
    showHorzTicks_ = v;
    if (autoRedraw_) DrawAllPlots();
}
void LMyFFTDrawPhase::SetShowVertTicks(bool v) {
    showVertTicks_ = v;
    if (autoRedraw_) DrawAllPlots();
}
void LMyFFTDrawPhase::SetGridColor(PlotColor c) {
    gridColor_ = c;
    if (autoRedraw_) DrawAllPlots();
}

void LMyFFTDrawPhase::SetHorzTickLength(int v) {
    // std::max keeps the upper bound at or above 0, since std::clamp needs lo ≤ hi even before the
    // widget has a size.
    horzTickLength_ = std::clamp(v, 0, std::max(0, width()));
    if (autoRedraw_) DrawAllPlots();
}

void LMyFFTDrawPhase::SetVertTickLength(int v) {
    vertTickLength_ = std::clamp(v, 0, std::max(0, height()));
    if (autoRedraw_) DrawAllPlots();
}

void LMyFFTDrawPhase::SetNumHorzGrid(int v) {
    // A negative grid count becomes 0, i.e. no lines.
    numHorzGrid_ = std::max(0, v);
    if (autoRedraw_) DrawPlotsAndLabels();
}

void LMyFFTDrawPhase::SetNumVertGrid(int v) {
    numVertGrid_ = std::max(0, v);
    if (autoRedraw_) DrawPlotsAndLabels();
}

void LMyFFTDrawPhase::SetAutoRedraw(bool v) {
    autoRedraw_ = v;
    // Turning auto-redraw back on redraws at once, so changes made while it was off appear.
    if (v) Redraw();
}

void LMyFFTDrawPhase::SetXTitle(const QString& t) {
    xTitle_ = t;
    if (autoRedraw_) DrawTitles();
}

void LMyFFTDrawPhase::SetPlotTitle(const QString& t) {
    plotTitle_ = t;
    if (autoRedraw_) DrawTitles();
}

void LMyFFTDrawPhase::SetYTitle(const QString& t) {
    yTitle_ = t;
    // Unlike the x and plot titles, the y title's text changes the layout, so the pages are
    // recomputed before drawing.
    ResizePaintPage();
    if (autoRedraw_) DrawTitles();
}

void LMyFFTDrawPhase::SetYLabel(const QString& t) {
    yLabel_ = t;
    ResizePaintPage();
    if (autoRedraw_) DrawPlotsAndLabels();
}

void LMyFFTDrawPhase::SetPlotTitleFont(const PlotFont& f) {
    // Title and label fonts redraw everything; the coordinate font only redraws plots and labels.
    changeFont(plotTitleFont_, f, &LMyFFTDrawPhase::Redraw);
}

void LMyFFTDrawPhase::SetAxisTitleFont(const PlotFont& f) {
    changeFont(axisTitleFont_, f, &LMyFFTDrawPhase::Redraw);
}

void LMyFFTDrawPhase::SetAxisLabelFont(const PlotFont& f) {
    changeFont(axisLabelFont_, f, &LMyFFTDrawPhase::Redraw);
}

void LMyFFTDrawPhase::SetMouseCoordFont(const PlotFont& f) {
    changeFont(mouseCoordFont_, f, &LMyFFTDrawPhase::DrawPlotsAndLabels);
}

void LMyFFTDrawPhase::applyFonts() {
    page(Page::Title).SetFont(plotTitleFont_);
    page(Page::XTitle).SetFont(axisTitleFont_);
    page(Page::YTitle).SetFont(axisTitleFont_);
    page(Page::YTitleWork).SetFont(axisTitleFont_);
    page(Page::XLabel).SetFont(axisLabelFont_);
    page(Page::YLabel).SetFont(axisLabelFont_);
    page(Page::Coord).SetFont(mouseCoordFont_);
}

// The fonts are reapplied to the pages before the relayout, so the layout measures text with the
// new font.
void LMyFFTDrawPhase::changeFont(PlotFont& font, const PlotFont& f,
                                 void (LMyFFTDrawPhase::*redraw)()) {
    font = f;
    applyFonts();
    ResizePaintPage();
    if (autoRedraw_) (this->*redraw)();
}

// ---- plots --------------------------------------------------------------------------------

bool LMyFFTDrawPhase::FFTDraw(const double* y, int n, int id, PlotColor color, TMyPlotStyle style) {
    // No x array is passed, which leaves the plot list to decide the x values.
    return FFTDraw(nullptr, y, n, id, color, style);
}

bool LMyFFTDrawPhase::FFTDraw(const double* x, const double* y, int n, int id, PlotColor color,
                              TMyPlotStyle style) {
    drew();
    // The return value reports whether a plot with this id already existed. The limits are
    // recomputed from every plot afterwards, so a replaced series no longer counts.
    const bool existed = plots_.AddPlot(x, y, n, id, color, style);
    FindXMaxMin();
    FindYMaxMin();
    if (autoRedraw_) DrawPlotsAndLabelsNoUpdate();
    return existed;
}

bool LMyFFTDrawPhase::FFTDraw(const double* y, int n, double x0, double x1, int id, PlotColor color,
                              TMyPlotStyle style) {
    // The x values are evenly spaced from x0 to x1: n = 5, x0 = 0, x1 = 100 gives 0, 25, 50, 75,
    // 100. With n = 1 the single x is x0, and n ≤ 0 gives an empty vector instead of a negative
    // size.
    std::vector<double> x(std::max(0, n));
    for (int i = 0; i < n; ++i)
        x[i] = n > 1 ? x0 + i * (x1 - x0) / (n - 1) : x0;
    return FFTDraw(x.data(), y, n, id, color, style);
}

bool LMyFFTDrawPhase::RemovePlot(int id) {
    drew();
    // The limits are recomputed and the plots redrawn only when a plot was actually removed.
    if (!plots_.RemovePlot(id)) return false;
    FindXMaxMin();
    FindYMaxMin();
    if (autoRedraw_) DrawPlotsAndLabelsNoUpdate();
    return true;
}

// This and the following getters leave out unchanged and return false when no plot has the id.
bool LMyFFTDrawPhase::GetPlotStyle(TMyPlotStyle& out, int id) const {
    const TPlotListMember* m = plots_.FindPlot(id);
    if (m) out = m->style;
    return m != nullptr;
}

bool LMyFFTDrawPhase::GetPlotColor(PlotColor& out, int id) const {
    const TPlotListMember* m = plots_.FindPlot(id);
    if (m) out = m->color;
    return m != nullptr;
}

bool LMyFFTDrawPhase::GetPlotNumPoints(int& out, int id) const {
    const TPlotListMember* m = plots_.FindPlot(id);
    if (m) out = m->numPoints();
    return m != nullptr;
}

bool LMyFFTDrawPhase::GetPlotX(std::vector<double>& out, int id) const {
    const TPlotListMember* m = plots_.FindPlot(id);
    if (m) out = m->x;
    return m != nullptr;
}

bool LMyFFTDrawPhase::GetPlotY(std::vector<double>& out, int id) const {
    const TPlotListMember* m = plots_.FindPlot(id);
    if (m) out = m->y;
    return m != nullptr;
}

bool LMyFFTDrawPhase::SetPlotStyle(TMyPlotStyle style, int id) {
    drew();
    TPlotListMember* m = plots_.FindPlot(id);
    if (!m) return false;
    m->style = style;
    if (autoRedraw_) DrawAllPlots();
    return true;
}

bool LMyFFTDrawPhase::SetPlotColor(PlotColor color, int id) {
    drew();
    TPlotListMember* m = plots_.FindPlot(id);
    if (!m) return false;
    m->color = color;
    // Only this plot is drawn again, over the existing plot page. The pending drawings go into the
    // page first. The screen is refreshed whether or not auto-redraw is on.
    TPaintPage& pg = page(Page::Plot);
    if (!pg.isEmpty() && visibleProperty()) {
        drawHeldDrawings();
        QPainter p(&pg.image());
        drawOnePlot(p, *m, pg.width(), pg.height());
    }
    RedrawScreen();
    return true;
}

// Everything is copied except the plot page's geometry in scale_, which belongs to this widget's
// own layout. The plot data is not copied here.
void LMyFFTDrawPhase::copyPropertiesFrom(const LMyFFTDrawPhase& o) {
    autoRedraw_ = o.autoRedraw_;
    color_ = o.color_;
    axisColor_ = o.axisColor_;
    axisStyle_ = o.axisStyle_;
    showXLabel_ = o.showXLabel_;
    showYLabel_ = o.showYLabel_;
    yAutoScale_ = o.yAutoScale_;
    xAutoScale_ = o.xAutoScale_;
    yLabelScale_ = o.yLabelScale_;
    showCoordinates_ = o.showCoordinates_;
    yLabelPrecision_ = o.yLabelPrecision_;
    xLabelPrecision_ = o.xLabelPrecision_;
    xLabelDigits_ = o.xLabelDigits_;
    yLabelDigits_ = o.yLabelDigits_;
    yLabelFormat_ = o.yLabelFormat_;
    xLabelFormat_ = o.xLabelFormat_;
    pointSize_ = o.pointSize_;
    showVertGrid_ = o.showVertGrid_;
    showHorzGrid_ = o.showHorzGrid_;
    showVertTicks_ = o.showVertTicks_;
    showHorzTicks_ = o.showHorzTicks_;
    vertTickLength_ = o.vertTickLength_;
    horzTickLength_ = o.horzTickLength_;
    numVertGrid_ = o.numVertGrid_;
    numHorzGrid_ = o.numHorzGrid_;
    gridColor_ = o.gridColor_;
    showXTitle_ = o.showXTitle_;
    showYTitle_ = o.showYTitle_;
    showPlotTitle_ = o.showPlotTitle_;
    xTitle_ = o.xTitle_;
    yTitle_ = o.yTitle_;
    yLabel_ = o.yLabel_;
    plotTitle_ = o.plotTitle_;
    plotTitleFont_ = o.plotTitleFont_;
    axisTitleFont_ = o.axisTitleFont_;
    axisLabelFont_ = o.axisLabelFont_;
    mouseCoordFont_ = o.mouseCoordFont_;
    MouseControl = o.MouseControl;
    FFTNuimber = o.FFTNuimber;
    SampleRate = o.SampleRate;
    const int w = scale_.width, h = scale_.height, l = scale_.left, t = scale_.top;
    scale_ = o.scale_;
    scale_.width = w;
    scale_.height = h;
    scale_.left = l;
    scale_.top = t;
}

void LMyFFTDrawPhase::AssignPlotProperties(const LMyFFTDrawPhase& other) {
    drew();
    // The self check comes after drew(), so that call happens even when assigning from itself.
    if (&other == this) return;
    copyPropertiesFrom(other);
    applyFonts();
}

void LMyFFTDrawPhase::AssignPlotData(const LMyFFTDrawPhase& other) {
    drew();
    if (&other != this) plots_ = other.plots_;
}

void LMyFFTDrawPhase::AppendPlotData(const LMyFFTDrawPhase& other) {
    drew();
    plots_.AppendList(other.plots_);
}

// The data is copied before the properties. The limits are then recomputed from the new data with
// the copied auto-scale flags, and the pages are laid out for the copied fonts and titles.
void LMyFFTDrawPhase::AssignPlot(const LMyFFTDrawPhase& other) {
    if (&other == this) return;
    AssignPlotData(other);
    AssignPlotProperties(other);
    FindXMaxMin();
    FindYMaxMin();
    ResizePaintPage();
    if (autoRedraw_) Redraw();
}

// ---- limits ---------------------------------------------------------------------------------

namespace {
// Largest and smallest finite value over all plots, starting from the newest plot's first
// finite value; false when there is none.
template <typename Get> bool finiteRange(const TPlotList& plots, Get get, double& lo, double& hi) {
    bool any = false;
    auto visit = [&](const TPlotListMember& m) {
        for (double v : get(m)) {
            if (!std::isfinite(v)) continue;
            // The first finite value seeds both ends: NaN, 3, −2, inf give lo −2 and hi 3.
            if (!any) {
                lo = hi = v;
                any = true;
            }
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    };
    // The newest plot is visited first and skipped in the full pass, so it is counted only once.
    if (const TPlotListMember* newest = plots.newest()) visit(*newest);
    plots.forEach([&](const TPlotListMember& m) {
        if (&m != plots.newest()) visit(m);
    });
    return any;
}
} // namespace

void LMyFFTDrawPhase::FindYMaxMin() {
    if (!yAutoScale_) return;
    // When no plot holds a finite y, the range falls back to −1 to 1.
    double lo = -1.0, hi = 1.0;
    finiteRange(
        plots_, [](const TPlotListMember& m) -> const std::vector<double>& { return m.y; }, lo, hi);
    scale_.yMin = lo;
    scale_.yMax = hi;
    CompareMaxMin();
    CalculateLogMaxMin();
}

void LMyFFTDrawPhase::FindXMaxMin() {
    if (!xAutoScale_) return;
    double lo = -1.0, hi = 1.0;
    finiteRange(
        plots_, [](const TPlotListMember& m) -> const std::vector<double>& { return m.x; }, lo, hi);
    scale_.xMin = lo;
    scale_.xMax = hi;
    CompareMaxMin();
    CalculateLogMaxMin();
}

void LMyFFTDrawPhase::SetXYMinMax(double xMin, double xMax, double yMin, double yMax) {
    // Nothing changes unless all four limits are finite.
    if (!std::isfinite(xMin) || !std::isfinite(xMax) || !std::isfinite(yMin) ||
        !std::isfinite(yMax))
        return;
    scale_.xMin = xMin;
    scale_.xMax = xMax;
    scale_.yMin = yMin;
    scale_.yMax = yMax;
    CalculateLogMaxMin();
    CompareMaxMin();
    if (autoRedraw_) DrawPlotsAndLabels();
}

// ---- layout -----------------------------------------------------------------------------------

void LMyFFTDrawPhase::ensureLayout() {
    // The pages are laid out lazily, only when the widget's size differs from the size of the last
    // layout.
    if (size() != lastSize_) {
        lastSize_ = size();
        ResizePaintPage();
    }
}

void LMyFFTDrawPhase::ResizePaintPage() {
    drew();
    lastSize_ = size();
    PlotLayoutInput in;
    in.width = width();
    in.height = height();
    in.showXLabel = showXLabel_;
    in.showXTitle = showXTitle_;
    in.showYLabel = showYLabel_;
    in.showYTitle = showYTitle_;
    in.showPlotTitle = showPlotTitle_;
    in.showCoordinates = showCoordinates_;
    in.axisLabelFont = axisLabelFont_.font;
    in.axisTitleFont = axisTitleFont_.font;
    in.plotTitleFont = plotTitleFont_.font;
    in.mouseCoordFont = mouseCoordFont_.font;
    // Only the x minimum's label text is passed, formatted as it will appear, for the layout to
    // measure.
    in.xMinText =
        PlotLabels::formatFloat(scale_.xMin, xLabelFormat_, xLabelPrecision_, xLabelDigits_);
    in.xTitle = xTitle_;
    in.yTitle = yTitle_;
    in.plotTitle = plotTitle_;
    in.xLabelFormat = xLabelFormat_;
    in.yLabelFormat = yLabelFormat_;
    in.xLabelPrecision = xLabelPrecision_;
    in.yLabelPrecision = yLabelPrecision_;
    in.xLabelDigits = xLabelDigits_;
    in.yLabelDigits = yLabelDigits_;
    const PlotLayout out = PlotLayoutCalc::compute(in);
    // The layout's show flags replace the stored ones, so a part that does not fit stays hidden
    // until a later layout shows it.
    showXLabel_ = out.showXLabel;
    showXTitle_ = out.showXTitle;
    showYLabel_ = out.showYLabel;
    showYTitle_ = out.showYTitle;
    showPlotTitle_ = out.showPlotTitle;
    if (out.coordSet) page(Page::Coord).SetBounds(out.coord);
    if (out.pagesSet) {
        drawHeldDrawings(); // into the page they were asked for, before it may be replaced
        page(Page::Plot).SetBounds(out.plot);
        page(Page::XLabel).SetBounds(out.xLabel);
        page(Page::XTitle).SetBounds(out.xTitle);
        page(Page::YLabel).SetBounds(out.yLabel);
        page(Page::YTitle).SetBounds(out.yTitle);
        page(Page::YTitleWork).SetBounds(out.yTitleWork);
        page(Page::Title).SetBounds(out.title);
        page(Page::RightMargin).SetBounds(out.rightMargin);
    }
    const TPaintPage& plot = page(Page::Plot);
    // scale_ takes the plot page's size and position, which the plotting and coordinate mapping
    // use.
    scale_.width = plot.width();
    scale_.height = plot.height();
    scale_.left = plot.dest().left();
    scale_.top = plot.dest().top();
    // The markers are repositioned because the plot page may have moved or resized.
    updateMarkerScreenPositions();
}

int LMyFFTDrawPhase::GetPlotWidth() {
    ensureLayout();
    return page(Page::Plot).width();
}

int LMyFFTDrawPhase::GetPlotHeight() {
    ensureLayout();
    return page(Page::Plot).height();
}

bool LMyFFTDrawPhase::SetPlotWidth(int w) {
    // Pending drawings go into the old page before its bounds change. The left edge, top and
    // height are kept, and a negative width becomes 0. The other pages are not laid out again.
    drawHeldDrawings();
    TPaintPage& pg = page(Page::Plot);
    const QRect d = pg.dest();
    pg.SetBounds(d.left(), d.top(), d.left() + std::max(0, w), d.top() + d.height());
    scale_.width = pg.width();
    return true;
}

QRect LMyFFTDrawPhase::PlotPageRect() {
    ensureLayout();
    return page(Page::Plot).dest();
}

// ---- Qt events ----------------------------------------------------------------------------------

void LMyFFTDrawPhase::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    ensureLayout();
}

void LMyFFTDrawPhase::paintEvent(QPaintEvent*) {
    // A repaint requested by UpdatePaintPage only copies the pages, unless the size changed since
    // the last layout. inPaint_ stops the full redraw's own page updates from queuing further
    // repaints.
    const bool copyOnly = copyPending_ && size() == lastSize_;
    copyPending_ = false;
    if (!copyOnly) {
        inPaint_ = true;
        ensureLayout();
        Redraw();
        inPaint_ = false;
    }
    QPainter p(this);
    paintPages(p);
    // OnPaint is emitted only after every page has been put on the screen.
    emit OnPaint();
}

void LMyFFTDrawPhase::UpdatePaintPage(Page which) {
    // coordShown_ records whether the coordinate page or the plot page was put up last.
    if (which == Page::Plot) coordShown_ = false;
    if (which == Page::Coord) coordShown_ = true;
    if (inPaint_) return; // the paint under way puts every page on the screen
    copyPending_ = true;
    // Only that page's rectangle is queued for repaint, and the paint copies it without redrawing.
    update(page(which).dest());
}

void LMyFFTDrawPhase::RedrawScreen() {
    // Hidden parts are skipped. The YTitleWork page is never queued.
    if (showXLabel_) UpdatePaintPage(Page::XLabel);
    if (showXTitle_) UpdatePaintPage(Page::XTitle);
    if (showYLabel_) UpdatePaintPage(Page::YLabel);
    if (showYTitle_) UpdatePaintPage(Page::YTitle);
    if (showPlotTitle_) UpdatePaintPage(Page::Title);
    UpdatePaintPage(Page::RightMargin);
    UpdatePaintPage(Page::Plot);
}

void LMyFFTDrawPhase::ClearPlot() {
    drew();
    // Each shown page is filled with the background colour and any pending drawings are discarded,
    // so they do not reappear later.
    if (showXLabel_) page(Page::XLabel).Clear(color_);
    if (showXTitle_) page(Page::XTitle).Clear(color_);
    if (showYLabel_) page(Page::YLabel).Clear(color_);
    if (showYTitle_) {
        page(Page::YTitle).Clear(color_);
        page(Page::YTitleWork).Clear(color_);
    }
    if (showPlotTitle_) page(Page::Title).Clear(color_);
    page(Page::RightMargin).Clear(color_);
    page(Page::Plot).Clear(color_);
    dropHeldDrawings();
}

// The keyboard modifiers and the buttons held during the event combine into one set of Shift bits.
TShiftState LMyFFTDrawPhase::shiftOf(const QMouseEvent* e) const {
    TShiftState s = 0;
    const Qt::KeyboardModifiers m = e->modifiers();
    if (m & Qt::ShiftModifier) s |= Shift::Shift;
    if (m & Qt::AltModifier) s |= Shift::Alt;
    if (m & Qt::ControlModifier) s |= Shift::Ctrl;
    const Qt::MouseButtons b = e->buttons();
    if (b & Qt::LeftButton) s |= Shift::Left;
    if (b & Qt::RightButton) s |= Shift::Right;
    if (b & Qt::MiddleButton) s |= Shift::Middle;
    return s;
}

namespace {
// Any button other than right or middle is treated as the left button.
TMouseButton buttonOf(Qt::MouseButton b) {
    if (b == Qt::RightButton) return mbRight;
    if (b == Qt::MiddleButton) return mbMiddle;
    return mbLeft;
}
} // namespace

void LMyFFTDrawPhase::mousePressEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    // In built-in mouse mode the widget's own handlers run; otherwise the event is emitted as a
    // signal.
    if (builtInMouse_)
        MouseDown1(buttonOf(e->button()), shiftOf(e), pt.x(), pt.y());
    else
        MouseDown(buttonOf(e->button()), shiftOf(e), pt.x(), pt.y());
}

void LMyFFTDrawPhase::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    if (builtInMouse_)
        MouseMove1(shiftOf(e), pt.x(), pt.y());
    else
        MouseMove(shiftOf(e), pt.x(), pt.y());
}

void LMyFFTDrawPhase::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    if (builtInMouse_)
        MouseUp1(buttonOf(e->button()), shiftOf(e), pt.x(), pt.y());
    else
        MouseUp(buttonOf(e->button()), shiftOf(e), pt.x(), pt.y());
}

void LMyFFTDrawPhase::mouseDoubleClickEvent(QMouseEvent* e) {
    if (builtInMouse_)
        DblClick1();
    else
        DblClick();
    // After the double-click handler, a MouseDown carrying Shift::Double is always emitted, even
    // in built-in mouse mode.
    const QPoint pt = e->position().toPoint();
    MouseDown(buttonOf(e->button()), shiftOf(e) | Shift::Double, pt.x(), pt.y());
}

// These four handlers do nothing but emit the matching signals.
void LMyFFTDrawPhase::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    emit OnMouseDown(button, shift, x, y);
}
void LMyFFTDrawPhase::MouseMove(TShiftState shift, int x, int y) {
    emit OnMouseMove(shift, x, y);
}
void LMyFFTDrawPhase::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    emit OnMouseUp(button, shift, x, y);
}
void LMyFFTDrawPhase::DblClick() {
    emit OnDblClick();
}
