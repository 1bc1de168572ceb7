// Drawing of the plot's pages: grid, ticks, axes, curves, labels, titles, the mouse
// readout, and putting the pages on the screen.
#include "display/LMyFFTDrawPhase.h"

#include "display/PlotLabels.h"
#include "display/PlotPaint.h"

#include <QPainter>
#include <QPolygon>

#include <cmath>

using PlotPaint::line;
using PlotPaint::textOut;

// Draws the plot page with its axis labels and pushes the plot page to the screen, then redraws
// and pushes every title page.
void LMyFFTDrawPhase::Redraw() {
    DrawPlotsAndLabels();
    DrawTitles();
}

// Only the plot page is pushed here; each label page is pushed by drawLabelPage itself, and only
// when its content changed.
void LMyFFTDrawPhase::DrawPlotsAndLabels() {
    DrawPlotsAndLabelsNoUpdate();
    UpdatePaintPage(Page::Plot);
}

// The plot page is left unpushed, so the caller must call UpdatePaintPage(Page::Plot); label pages
// still push themselves when they change.
void LMyFFTDrawPhase::DrawPlotsAndLabelsNoUpdate() {
    DrawAllPlots();
    DrawXAxisLabels();
    DrawYAxisLabels();
}

// drew() is called before the visibility check, so even a hidden plot counts as drawn. The steps
// run in layers: grid, then ticks, then axis, then curves, so each layer lies over the one before.
void LMyFFTDrawPhase::DrawAllPlots() {
    drew();
    if (!visibleProperty()) return;
    ensureLayout();
    TPaintPage& pg = page(Page::Plot);
    if (pg.isEmpty()) return;
    pg.Clear(color_);
    dropHeldDrawings(); // the clear leaves nothing of them
    QPainter p(&pg.image());
    const int w = pg.width(), h = pg.height();
    drawGrid(p, w, h);
    drawTicks(p, w, h);
    drawAxisOn(p, w, h);
    // Curves come last so they cover grid lines, ticks and the axis.
    plots_.forEach([&](const TPlotListMember& m) { drawOnePlot(p, m, w, h); });
}

// Shared by drawGrid and drawTicks, so horizontal grid lines and their ticks fall on the same
// values.
std::vector<double> LMyFFTDrawPhase::horzGridValues() const {
    return scale_.yFormat == TMyAxisFormat::Log
               ? PlotLabels::logGridValues(scale_.yMin, scale_.yMax, numHorzGrid_)
               : PlotLabels::linearGridValues(scale_.yMin, scale_.yMax, numHorzGrid_);
}

// Horizontal lines span the full width. Vertical lines follow log grid values on a log x axis;
// otherwise they follow frequency grid lines, with decade lines drawn in the axis colour to stand
// out. A line is skipped when toPixel gives no pixel for it.
void LMyFFTDrawPhase::drawGrid(QPainter& p, int w, int h) {
    p.setPen(QPen(toQColor(gridColor_), 1));
    if (showHorzGrid_)
        for (double v : horzGridValues())
            if (auto y = toPixel(scale_.screenY(v))) line(p, 0, *y, w, *y);
    if (!showVertGrid_) return;
    if (scale_.xFormat == TMyAxisFormat::Log) {
        for (double v : PlotLabels::logGridValues(scale_.xMin, scale_.xMax, numVertGrid_))
            if (auto x = toPixel(scale_.screenX(v))) line(p, *x, 0, *x, h);
        return;
    }
    // Separate pens, because the pen is switched line by line between decade and ordinary lines.
    const QPen gridPen(toQColor(gridColor_), 1);
    const QPen decadePen(toQColor(axisColor_), 1);
    for (const auto& g : PlotLabels::frequencyGridLines(gridPoints(), topFrequency())) {
        if (auto x = toPixel(scale_.screenX(g.position))) {
            p.setPen(g.decade ? decadePen : gridPen);
            line(p, *x, 0, *x, h);
        }
    }
}

// Horizontal ticks run right from the left edge for horzTickLength_ pixels. Vertical ticks rise
// from the bottom edge; on the linear frequency axis they are 2 pixels longer than on a log axis.
// The width is not needed.
void LMyFFTDrawPhase::drawTicks(QPainter& p, int w, int h) {
    (void)w;
    p.setPen(QPen(toQColor(axisColor_), 1));
    if (showHorzTicks_)
        for (double v : horzGridValues())
            if (auto y = toPixel(scale_.screenY(v))) line(p, 0, *y, horzTickLength_, *y);
    if (!showVertTicks_) return;
    if (scale_.xFormat == TMyAxisFormat::Log) {
        for (double v : PlotLabels::logGridValues(scale_.xMin, scale_.xMax, numVertGrid_))
            if (auto x = toPixel(scale_.screenX(v))) line(p, *x, h, *x, h - vertTickLength_);
        return;
    }
    for (const auto& g : PlotLabels::frequencyGridLines(gridPoints(), topFrequency()))
        if (auto x = toPixel(scale_.screenX(g.position)))
            line(p, *x, h, *x, h - vertTickLength_ - 2);
}

// Draws the axis over the page as it stands, without clearing it; held drawings are put into the
// page first so the axis lies over them.
void LMyFFTDrawPhase::DrawAxis() {
    drew();
    if (!visibleProperty()) return;
    TPaintPage& pg = page(Page::Plot);
    if (pg.isEmpty()) return;
    drawHeldDrawings();
    QPainter p(&pg.image());
    drawAxisOn(p, pg.width(), pg.height());
}

// Box styles frame the page, Centered styles draw lines through data zero, and LB draws only the
// left and bottom edges. The frame goes to w - 1, h - 1 so its right and bottom edges stay inside
// the image: for w = 200 it covers pixels 0..199.
void LMyFFTDrawPhase::drawAxisOn(QPainter& p, int w, int h) {
    p.setPen(QPen(toQColor(axisColor_), 1));
    p.setBrush(Qt::NoBrush);
    const bool box = axisStyle_ == TMyAxisStyle::Box || axisStyle_ == TMyAxisStyle::CenteredBox;
    const bool centred =
        axisStyle_ == TMyAxisStyle::Centered || axisStyle_ == TMyAxisStyle::CenteredBox;
    if (box) p.drawRect(0, 0, w - 1, h - 1);
    if (centred) {
        // A zero line is drawn only when its axis has a nonempty range.
        if (scale_.yMax != scale_.yMin)
            if (auto y = toPixel(scale_.screenY(0.0))) line(p, 0, *y, w, *y);
        if (scale_.xMax != scale_.xMin)
            if (auto x = toPixel(scale_.screenX(0.0))) line(p, *x, 0, *x, h);
    }
    if (axisStyle_ == TMyAxisStyle::LB) {
        line(p, 0, 0, 0, h - 1);
        line(p, 0, h - 1, w, h - 1);
    }
}

void LMyFFTDrawPhase::drawOnePlot(QPainter& p, const TPlotListMember& m, int w, int h) {
    const QColor colour = toQColor(m.color);
    // The curve is 2 pixels wide. Stroking a wide pen through thousands of points costs
    // several milliseconds per curve, so the line is laid down as three 1-pixel polylines
    // shifted by one pixel right and down, which covers the same pixels as a 2-pixel pen.
    QPen thin(colour, 0);
    thin.setCosmetic(true);
    // The 2-pixel pen strokes the square outlines; lines use the thin pen inside flush.
    p.setPen(QPen(colour, 2));
    const bool filled = m.style == psSquares || m.style == psLineSquares;
    // Hollow styles fill their squares with the background colour, so a square hides what lies
    // under it.
    p.setBrush(filled ? colour : toQColor(color_));
    const bool lines =
        m.style == psLine || m.style == psLineSquares || m.style == psLineHollowSquares;
    // Every style except psLine draws squares.
    const bool squares = m.style != psLine;
    const int ps = pointSize_;

    // A run of points joined by lines. A point far outside the page is moved to (it starts
    // a new run); a non-finite point is not drawn at all and ends the run before it.
    QPolygon run;
    // A run is stroked only for line styles and only with at least two points. The square pen is
    // restored afterwards, and the run is emptied in every case.
    auto flush = [&] {
        if (lines && run.size() > 1) {
            const QPen squarePen = p.pen();
            p.setPen(thin);
            p.drawPolyline(run);
            p.drawPolyline(run.translated(1, 0));
            p.drawPolyline(run.translated(0, 1));
            p.setPen(squarePen);
        }
        run.clear();
    };
    // Linear axes (the editors') are mapped inline with the same formula as PlotScale,
    // which matters at 4096 points a curve; other formats go through PlotScale.
    const bool linX = scale_.xFormat == TMyAxisFormat::Linear && scale_.xMax != scale_.xMin;
    const bool linY = scale_.yFormat == TMyAxisFormat::Linear && scale_.yMax != scale_.yMin;
    const double xMin = scale_.xMin, xSpan = scale_.xMax - scale_.xMin;
    const double yMin = scale_.yMin, ySpan = scale_.yMax - scale_.yMin;
    const double fw = scale_.width, fh = scale_.height;
    constexpr double Far = 1.0e6; // pixels; clamped as toPixel does
    // NaN and +infinity are rejected. Values at or below -Far, -infinity included, become -Far,
    // and values above Far become Far, so the int cast stays in range.
    auto toInt = [](double v, int& out) {
        if (!(v > -Far)) {
            if (std::isnan(v)) return false;
            v = -Far;
        } else if (v > Far) {
            if (std::isinf(v)) return false;
            v = Far;
        }
        out = static_cast<int>(v);
        return true;
    };
    const int n = m.numPoints();
    for (int i = 0; i < n; ++i) {
        int ix = 0, iy = 0;
        const double xv = m.x[i], yv = m.y[i];
        const double sx =
            linX ? (std::isfinite(xv) ? fw * (xv - xMin) / xSpan : NAN) : scale_.screenX(xv);
        const double sy =
            linY ? (std::isfinite(yv) ? fh - fh * (yv - yMin) / ySpan : NAN) : scale_.screenY(yv);
        if (!toInt(sx, ix) || !toInt(sy, iy)) {
            flush();
            continue;
        }
        const QPoint pt(ix, iy);
        // The near zone spans from two widths left of the page to three widths right of it, and
        // the same for heights: for w = 400, x must lie in [-800, 1200). A far point gets no
        // square, but it begins the next run, so the line towards it is still drawn.
        if (pt.x() < -2 * w || pt.x() >= 3 * w || pt.y() < -2 * h || pt.y() >= 3 * h) {
            flush();
            run.append(pt);
            continue;
        }
        // Consecutive points on the same pixel add nothing to a line.
        if (run.isEmpty() || run.last() != pt) run.append(pt);
        if (squares)
            p.drawRect(
                QRect(QPoint(pt.x() - ps, pt.y() - ps), QPoint(pt.x() + ps - 1, pt.y() + ps - 1)));
    }
    // Strokes the last run left open by the loop.
    flush();
}

// Every input that shapes the labels is gathered first. If the page still shows exactly that
// content, nothing is drawn or pushed.
void LMyFFTDrawPhase::drawLabelPage(
    Page which, LabelPage& last, LabelInputs in,
    const std::function<void(QPainter&, const TPaintPage&)>& paint) {
    ensureLayout();
    TPaintPage& pg = page(which);
    if (pg.isEmpty()) return;
    in.scale = scale_;
    in.dest = pg.dest();
    in.font = pg.font().font;
    in.ink = toQColor(pg.font().color);
    in.background = toQColor(color_);
    in.controlWidth = width();
    in.points = gridPoints();
    in.topHz = topFrequency();
    if (last.showsSame(in, pg.image())) return;
    drew();
    pg.Clear(color_);
    {
        QPainter p(&pg.image());
        p.setFont(pg.font().font);
        p.setPen(toQColor(pg.font().color));
        paint(p, pg);
    }
    last = {in, pg.image().cacheKey()};
    UpdatePaintPage(which);
}

void LMyFFTDrawPhase::DrawXAxisLabels() {
    // A hidden label page is neither drawn nor blitted by paintPages.
    if (!showXLabel_) return;
    LabelInputs in;
    in.format = xLabelFormat_;
    in.precision = xLabelPrecision_;
    in.digits = xLabelDigits_;
    drawLabelPage(Page::XLabel, xLabels_, in, [this](QPainter& p, const TPaintPage&) {
        const QFontMetrics fm(p.font());
        for (const auto& l :
             PlotLabels::frequencyLabels(width(), gridPoints(), topFrequency(), xLabelFormat_,
                                         xLabelPrecision_, xLabelDigits_)) {
            // Centres each label on its grid line: at screen x 100, a text 30 pixels wide starts
            // at 85. Labels sit 1 pixel below the page top.
            const auto x = toPixel(scale_.screenX(l.position) - fm.horizontalAdvance(l.text) * 0.5);
            if (x) textOut(p, *x, 1, l.text);
        }
    });
}

void LMyFFTDrawPhase::DrawYAxisLabels() {
    if (!showYLabel_) return;
    LabelInputs in;
    in.format = yLabelFormat_;
    in.precision = yLabelPrecision_;
    in.digits = yLabelDigits_;
    in.numGrid = numHorzGrid_;
    in.labelScale = yLabelScale_;
    in.unit = yLabel_;
    drawLabelPage(Page::YLabel, yLabels_, in, [this](QPainter& p, const TPaintPage& pg) {
        const QFontMetrics fm(p.font());
        const int th = fm.height();
        const PlotLabels::YLabelSettings s{
            scale_.yMin,      scale_.yMax,   numHorzGrid_,
            yLabelScale_,     yLabel_,       yLabelFormat_,
            yLabelPrecision_, yLabelDigits_, scale_.yFormat == TMyAxisFormat::Log};
        for (const auto& l : PlotLabels::valueLabels(s)) {
            // Labels are right-aligned, 2 pixels in from the page's right edge.
            const int x = pg.width() - fm.horizontalAdvance(l.text) - 2;
            std::optional<int> y;
            // A Top label sits at the page top, a Bottom label ends at its value's line, and a
            // Centre label is vertically centred on it.
            switch (l.anchor) {
            case PlotLabels::YLabel::Top:
                y = 0;
                break;
            case PlotLabels::YLabel::Bottom:
                y = toPixel(scale_.screenY(l.value) - th);
                break;
            case PlotLabels::YLabel::Centre:
                y = toPixel(scale_.screenY(l.value) - th * 0.5);
                break;
            }
            if (y) textOut(p, x, *y, l.text);
        }
    });
}

// The title and right-margin pages are always cleared and pushed, even when the plot title is
// hidden. The X and Y title pages are touched only when shown.
void LMyFFTDrawPhase::DrawTitles() {
    drew();
    ensureLayout();
    TPaintPage& title = page(Page::Title);
    title.Clear(color_);
    if (showPlotTitle_ && !title.isEmpty()) {
        QPainter p(&title.image());
        p.setFont(title.font().font);
        p.setPen(toQColor(title.font().color));
        const QFontMetrics fm(p.font());
        const int th = fm.height();
        const TPaintPage& plot = page(Page::Plot);
        // Centred over the plot page, not the whole title page, by adding the plot's left offset.
        // The text's cell starts 1.5 text heights above the bottom.
        textOut(p, (plot.width() - fm.horizontalAdvance(plotTitle_)) / 2 + plot.dest().left(),
                title.height() - 3 * th / 2, plotTitle_);
    }
    UpdatePaintPage(Page::Title);
    if (showXTitle_) {
        TPaintPage& pg = page(Page::XTitle);
        pg.Clear(color_);
        if (!pg.isEmpty()) {
            QPainter p(&pg.image());
            p.setFont(pg.font().font);
            p.setPen(toQColor(pg.font().color));
            const QFontMetrics fm(p.font());
            textOut(p, (pg.width() - fm.horizontalAdvance(xTitle_)) / 2,
                    pg.height() - 3 * fm.height() / 2, xTitle_);
        }
        UpdatePaintPage(Page::XTitle);
    }
    if (showYTitle_) {
        TPaintPage& pg = page(Page::YTitle);
        // The work page receives the unrotated title at its origin.
        TPaintPage& work = page(Page::YTitleWork);
        pg.Clear(color_);
        work.Clear(color_);
        const QFontMetrics fm(pg.font().font);
        const int tw = fm.horizontalAdvance(yTitle_);
        const int th = fm.height();
        if (!work.isEmpty()) {
            QPainter p(&work.image());
            p.setFont(work.font().font);
            p.setPen(toQColor(work.font().color));
            textOut(p, 0, 0, yTitle_);
        }
        if (!pg.isEmpty()) {
            // Written upwards, its cell's top edge at x = th / 2, centred on the plot's height.
            QPainter p(&pg.image());
            p.setFont(pg.font().font);
            p.setPen(toQColor(pg.font().color));
            // With plot height 300 and title width 100, the origin lands at y = 100 + 100 = 200.
            // After the rotation the text rises to y = 100, centred on 150.
            p.translate(th / 2, (page(Page::Plot).height() - tw) / 2 + tw);
            p.rotate(-90);
            textOut(p, 0, 0, yTitle_);
        }
        UpdatePaintPage(Page::YTitle);
    }
    page(Page::RightMargin).Clear(color_);
    UpdatePaintPage(Page::RightMargin);
}

// The readout shows two lines at y = 4 and y = 4 + text height, formatted like the axis labels.
// Nothing is drawn or pushed while coordinates are off.
void LMyFFTDrawPhase::DrawMouseCoord() {
    drew();
    if (!showCoordinates_) return;
    TPaintPage& pg = page(Page::Coord);
    if (pg.isEmpty()) return;
    pg.Clear(color_);
    {
        QPainter p(&pg.image());
        p.setFont(pg.font().font);
        p.setPen(toQColor(pg.font().color));
        const int th = QFontMetrics(p.font()).height();
        textOut(p, 2, 4,
                "x = " + PlotLabels::formatFloat(mouseX_, xLabelFormat_, xLabelPrecision_,
                                                 xLabelDigits_));
        textOut(p, 2, 4 + th,
                "y = " + PlotLabels::formatFloat(mouseY_, yLabelFormat_, yLabelPrecision_,
                                                 yLabelDigits_));
    }
    UpdatePaintPage(Page::Coord);
}

// Layers, bottom to top: background, title and margin pages, the plot with its overlays, the
// coordinate readout, then the rubber band.
void LMyFFTDrawPhase::paintPages(QPainter& p) {
    p.fillRect(rect(), toQColor(color_));
    auto blit = [&](Page which) {
        const TPaintPage& pg = page(which);
        if (!pg.isEmpty()) p.drawImage(pg.dest().topLeft(), pg.image());
    };
    blit(Page::Title);
    if (showXLabel_) blit(Page::XLabel);
    if (showXTitle_) blit(Page::XTitle);
    if (showYLabel_) blit(Page::YLabel);
    if (showYTitle_) blit(Page::YTitle);
    blit(Page::RightMargin);
    const TPaintPage& plot = page(Page::Plot);
    if (!plot.isEmpty()) {
        // Pending drawings go into the plot image before it is copied to the screen.
        drawHeldDrawings();
        p.drawImage(plot.dest().topLeft(), plot.image());
        p.save();
        // Overlays draw in plot-page coordinates and are clipped to the plot, so they cannot spill
        // onto labels.
        p.translate(plot.dest().topLeft());
        p.setClipRect(QRect(0, 0, plot.width(), plot.height()));
        paintOverlays(p);
        p.restore();
    }
    if (coordShown_) blit(Page::Coord);
    if (rubberBanding_ && MouseControl) {
        p.save();
        // Inverting the destination keeps the dotted band visible on any colour.
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.setPen(QPen(Qt::white, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rubberRect());
        p.restore();
    }
}

// Overlays draw in order: markers, the marker line when on, free text, then the curve parameter
// display and fill.
void LMyFFTDrawPhase::paintOverlays(QPainter& p) {
    BlockPaint(p);
    if (line_.on) LinePaint(p);
    TextPaint(p);
    CuveDisplayPaint(p);
}

// Overlays are painted onto a copy, so the plot page itself never holds them. paintOverlays is not
// const because it updates marker positions, hence the const_cast.
QImage LMyFFTDrawPhase::ComposedPlotPage() const {
    QImage img = PlotPageImage().copy();
    if (img.isNull()) return img;
    QPainter p(&img);
    const_cast<LMyFFTDrawPhase*>(this)->paintOverlays(p);
    return img;
}
