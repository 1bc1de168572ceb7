// The overlays of the plot: band markers, parameter texts, the translucent band fill, the
// free text and the marker line. "At once" drawing goes into the plot page; the repaints
// (BlockPaint, LinePaint, TextPaint, CuveDisplayPaint) draw over it on every screen copy.
#include "display/LMyFFTDrawPhase.h"

#include "display/PlotLabels.h"
#include "display/PlotPaint.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <vector>

using PlotPaint::textOut;

namespace {
constexpr int MarkerHalf = 3;                // pixels, half the side of a marker box
constexpr int MarkerNumberSize = 11;         // points
constexpr int MarkerTagSize = 8;             // points, "HPF"/"LPF"
constexpr int ParameterTextSize = 8;         // points
constexpr int RepaintPenWidth = 5;           // pixels, markers repainted over fresh curves
constexpr double SplineTension = 0.5 * 0.3;  // cardinal spline of tension 0.5 as Bezier factor
constexpr double SplineStraightPixels = 2.0; // pieces this short are drawn straight
const QColor FillColour(128, 128, 128, 30);  // translucent grey of the band fill

// The 1-pixel outline of the band fill, blended in the fill's translucent grey. A
// translucent pen is blended pixel by pixel and costs most of a millisecond for a curve
// across the plot, so the outline is drawn opaque into a transparent layer and the layer is
// blended once. Pixels where the outline crosses itself are blended once, not twice.
// Every plot draws on the GUI thread and uses the layer only inside this call, so all plots
// share one layer instead of keeping one each. The layer covers only the outline's bounds
// (a pixel more each side), usually a thin strip of the page, so little is cleared and
// blended.
void strokeTranslucent(QPainter& p, const QPainterPath& path, QSize size) {
    const QRect area =
        path.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1) & QRect(QPoint(0, 0), size);
    if (area.isEmpty()) return;
    static QImage layer;
    if (layer.width() < area.width() || layer.height() < area.height())
        layer = QImage(area.size().expandedTo(layer.size()), QImage::Format_ARGB32_Premultiplied);
    const QRect used(QPoint(0, 0), area.size());
    {
        QPainter lp(&layer);
        lp.setCompositionMode(QPainter::CompositionMode_Source);
        lp.fillRect(used, Qt::transparent);
        lp.setCompositionMode(QPainter::CompositionMode_SourceOver);
        lp.setClipRect(used);
        lp.translate(-area.topLeft());
        QPen pen(QColor(FillColour.red(), FillColour.green(), FillColour.blue()), 0);
        pen.setCosmetic(true);
        lp.strokePath(path, pen);
    }
    p.save();
    p.setOpacity(FillColour.alphaF());
    p.drawImage(area.topLeft(), layer, used);
    p.restore();
}
constexpr double LineCircleY = -3.0; // data y of the marker line's circle
// Where a marker's glyph (box, wide pen, number or tag above it) and a band's parameter
// texts can paint, around the point they belong to; generous, in pixels.
const QRect MarkerGlyphReach(-24, -40, 80, 56);
const QRect ParameterTextReach(-40, -96, 160, 176);

bool validIndex(int index) {
    return index >= 0 && index < LMyFFTDrawPhase::MarkerCount;
}
} // namespace

void LMyFFTDrawPhase::updateMarkerScreenPositions() {
    for (int i = 0; i < MarkerCount; ++i)
        SetBlockPosition(scale_.screenX(markers_[i].dataX), scale_.screenY(markers_[i].dataY), i);
}

void LMyFFTDrawPhase::SetBlockPosition(double sx, double sy, int index) {
    if (!validIndex(index)) return;
    Marker& m = markers_[index];
    m.screenX = sx;
    m.screenY = sy;
    const auto ix = toPixel(sx), iy = toPixel(sy);
    // A marker without a finite position reports a point far left of the plot, so that no
    // hit test ever finds it.
    m.screenPoint = ix && iy ? QPoint(*ix, *iy) : QPoint(-1000000, -1000000);
}

QPoint LMyFFTDrawPhase::GetBlockPos(int index) const {
    return validIndex(index) ? markers_[index].screenPoint : QPoint(-1000000, -1000000);
}

void LMyFFTDrawPhase::SetBlockParameter(int index, double freq, double gain, double q, int type) {
    drew();
    if (!validIndex(index)) return;
    Marker& m = markers_[index];
    m.freq = freq;
    m.gain = gain;
    m.q = q;
    m.type = type;
}

void LMyFFTDrawPhase::drawMarkerGlyph(QPainter& p, const Marker& m, int index, int penWidth,
                                      const QString& family) {
    const auto sxo = toPixel(m.screenX), syo = toPixel(m.screenY);
    if (!sxo || !syo || m.kind < 0 || m.kind > 3) return;
    const int sx = *sxo, sy = *syo;
    const QColor colour = toQColor(m.color);
    p.setPen(QPen(colour, penWidth));
    p.setBrush(QBrush(colour, Qt::CrossPattern));
    // The box covers sx - 3 .. sx + 2 as the device's rectangle does.
    const QRect box(sx - MarkerHalf, sy - MarkerHalf, 2 * MarkerHalf - 1, 2 * MarkerHalf - 1);
    if (m.kind == 1)
        p.drawEllipse(box);
    else
        p.drawRect(box);
    QFont f(family);
    p.setPen(toQColor(PlotColors::White));
    if (m.kind <= 1) {
        f.setPointSize(MarkerNumberSize);
        p.setFont(f);
        textOut(p, sx - 3, sy - 23, QString::asprintf("%i", index + 1));
    } else {
        f.setPointSize(MarkerTagSize);
        p.setFont(f);
        textOut(p, sx - 8, sy - 20, m.kind == 2 ? "LPF" : "HPF");
    }
}

void LMyFFTDrawPhase::DrawBlock(double y, double x, PlotColor color, int index, bool hidden,
                                int kind) {
    drew();
    if (!validIndex(index)) return;
    Marker& m = markers_[index];
    m.dataX = x;
    m.dataY = y;
    m.color = color;
    SetBlockPosition(scale_.screenX(x), scale_.screenY(y), index);
    m.kind = kind;
    holdDrawing([m, index, family = canvasFamily_](QPainter& p) {
        drawMarkerGlyph(p, m, index, 1, family);
    });
    m.hidden = hidden;
}

bool LMyFFTDrawPhase::reachesPage(double sx, double sy, const QRect& reach) const {
    const auto x = toPixel(sx), y = toPixel(sy);
    return x && y && reach.translated(*x, *y).intersects(QRect(0, 0, scale_.width, scale_.height));
}

void LMyFFTDrawPhase::BlockPaint(QPainter& p) {
    for (int i = 0; i < MarkerCount; ++i) {
        Marker& m = markers_[i];
        if (m.hidden) continue;
        SetBlockPosition(scale_.screenX(m.dataX), scale_.screenY(m.dataY), i);
        // Most markers are never placed and sit far left of the page: nothing of them would
        // show, so their glyphs and texts are not laid out at all.
        if (reachesPage(m.screenX, m.screenY, MarkerGlyphReach))
            drawMarkerGlyph(p, m, i, RepaintPenWidth, canvasFamily_);
        // Every band circle but the one shown in the parameter box carries its own texts.
        if (m.kind == 1 && parameterDisplay_ && (box_.x != m.dataX || box_.gain != m.dataY) &&
            reachesPage(scale_.screenX(m.dataX), scale_.screenY(m.gain), ParameterTextReach))
            showParamOn(p, scale_, PlotLabels::parameterKindOfType(m.type), m.gain, m.dataX,
                        float(m.freq), m.q, PlotColors::White, canvasFamily_);
    }
}

void LMyFFTDrawPhase::showParamOn(QPainter& p, const PlotScale& scale, int kind, double gain,
                                  double x, float freq, double q, PlotColor color,
                                  const QString& family) {
    const auto sx = toPixel(scale.screenX(x)), sy = toPixel(scale.screenY(gain));
    if (!sx || !sy) return;
    p.setPen(QPen(toQColor(color), 1));
    QFont f(family);
    f.setPointSize(ParameterTextSize);
    p.setFont(f);
    for (const auto& t : PlotLabels::parameterTexts(kind, gain, freq, q, *sx, *sy))
        textOut(p, t.x, t.y, t.text);
}

void LMyFFTDrawPhase::ShowParam(int kind, double gain, double x, float freq, double q,
                                PlotColor color) {
    drew();
    holdDrawing([=, scale = scale_, family = canvasFamily_](QPainter& p) {
        showParamOn(p, scale, kind, gain, x, freq, q, color, family);
    });
}

void LMyFFTDrawPhase::DrawParam(int kind, double gain, double x, float freq, double q,
                                PlotColor color) {
    drew();
    box_ = ParamBox{kind, gain, x, freq, q, color};
    ShowParam(kind, gain, x, freq, q, color);
}

QPainterPath LMyFFTDrawPhase::fillSpline(const PlotScale& scale, const double* values, int n) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    const double xSpan = scale.xMax - scale.xMin, ySpan = scale.yMax - scale.yMin;
    if (xSpan == 0.0 || ySpan == 0.0) return path;
    const double w = scale.width, h = scale.height;
    // Runs of finite points; a non-finite value is left out and splits the curve.
    std::vector<std::vector<QPointF>> runs(1);
    for (int i = 0; i < n; ++i) {
        const auto x = toPixel(w * (i - scale.xMin) / xSpan);
        const auto y = toPixel(h - h * (values[i] - scale.yMin) / ySpan);
        if (!x || !y) {
            if (!runs.back().empty()) runs.emplace_back();
            continue;
        }
        const QPointF pt(*x, *y);
        if (runs.back().empty() || runs.back().back() != pt) runs.back().push_back(pt);
    }
    for (const auto& pts : runs) {
        if (pts.empty()) continue;
        path.moveTo(pts[0]);
        const int m = int(pts.size());
        for (int i = 0; i + 1 < m; ++i) {
            const QPointF& p0 = pts[i > 0 ? i - 1 : 0];
            const QPointF& p1 = pts[i];
            const QPointF& p2 = pts[i + 1];
            const QPointF& p3 = pts[i + 2 < m ? i + 2 : m - 1];
            // Between neighbouring pixels the spline cannot bend visibly: a straight piece
            // draws the same and costs far less to fill.
            const QPointF d = p2 - p1;
            if (std::fabs(d.x()) <= SplineStraightPixels &&
                std::fabs(d.y()) <= SplineStraightPixels)
                path.lineTo(p2);
            else
                path.cubicTo(p1 + SplineTension * (p2 - p0), p2 - SplineTension * (p3 - p1), p2);
        }
    }
    return path;
}

void LMyFFTDrawPhase::addClosingLines(const PlotScale& scale, QPainterPath& path, int kind,
                                      double gain) {
    if (path.isEmpty() || kind < 0) return;
    auto X = [&](double v) { return scale.screenX(v); };
    auto Y = [&](double v) { return scale.screenY(v); };
    const double x10 = X(10.0), x20k = X(20000.0), y0 = Y(0.0);
    if (!std::isfinite(x10) || !std::isfinite(x20k) || !std::isfinite(y0)) return;
    const double m = Y(gain >= 0.0 ? scale.yMax : scale.yMin);
    switch (kind) {
    case 0:
        path.lineTo(x10, y0);
        path.lineTo(x20k, y0);
        break;
    case 1:
        path.lineTo(x20k, y0);
        path.lineTo(x10, y0);
        path.lineTo(x10, m);
        break;
    case 2:
        path.lineTo(x20k, m);
        path.lineTo(x20k, y0);
        path.lineTo(x10, y0);
        break;
    default: {
        const double yMin = Y(scale.yMin);
        path.lineTo(x20k, y0);
        path.lineTo(x20k, yMin);
        path.lineTo(x10, yMin);
        break;
    }
    }
}

void LMyFFTDrawPhase::DrawCurveFill(int kind, const double* values, int n) {
    drew();
    (void)kind; // the closing lines follow the parameter box's kind, set just before
    if (!values || n < 0) n = 0;
    if (n > FillPoints) n = FillPoints;
    std::copy(values, values + n, fillCopy_.begin());
    if (n == 0) return;
    holdDrawing([curve = std::vector<double>(values, values + n), scale = scale_, kind = box_.kind,
                 gain = box_.gain](QPainter& p) {
        QPainterPath path = fillSpline(scale, curve.data(), int(curve.size()));
        addClosingLines(scale, path, kind, gain);
        strokeTranslucent(p, path, QSize(scale.width, scale.height));
        p.fillPath(path, FillColour);
    });
}

void LMyFFTDrawPhase::CuveDisplayPaint(QPainter& p) {
    if (!curveDisplay_) return;
    showParamOn(p, scale_, box_.kind, box_.gain, box_.x, box_.freq, box_.q, box_.color,
                canvasFamily_);
    QPainterPath path = fillSpline(scale_, fillCopy_.data(), FillPoints);
    // The outline without the closing lines.
    strokeTranslucent(p, path, QSize(scale_.width, scale_.height));
    addClosingLines(scale_, path, box_.kind, box_.gain);
    p.fillPath(path, FillColour);
}

void LMyFFTDrawPhase::DrawTextA(int x, int y, int size, PlotColor color, const char* fontName,
                                const char* text) {
    DrawTextA(x, y, size, color, QString::fromLocal8Bit(fontName ? fontName : ""),
              QString::fromLocal8Bit(text ? text : ""));
}

void LMyFFTDrawPhase::DrawTextA(int x, int y, int size, PlotColor color, const QString& fontName,
                                const QString& text) {
    drew();
    freeText_ = FreeText{x, y, size, fontName, text, color};
    if (!fontName.isEmpty()) canvasFamily_ = fontName;
    holdDrawing(
        [text = freeText_, family = canvasFamily_](QPainter& p) { drawFreeText(p, text, family); });
}

void LMyFFTDrawPhase::drawFreeText(QPainter& p, const FreeText& text, const QString& family) {
    if (text.text.isEmpty()) return;
    QFont f(text.fontName.isEmpty() ? family : text.fontName);
    if (text.size > 0) f.setPointSize(text.size);
    p.setFont(f);
    p.setPen(toQColor(text.color));
    p.setBackgroundMode(Qt::TransparentMode);
    textOut(p, text.x, text.y, text.text);
}

void LMyFFTDrawPhase::TextPaint(QPainter& p) {
    drawFreeText(p, freeText_, canvasFamily_);
}

void LMyFFTDrawPhase::holdDrawing(std::function<void(QPainter&)> draw) {
    // What is asked for while the page is empty is never drawn, as on an empty page.
    if (page(Page::Plot).isEmpty()) return;
    heldDrawings_.push_back(std::move(draw));
}

void LMyFFTDrawPhase::drawHeldDrawings() const {
    if (heldDrawings_.empty()) return;
    // The page is the same image the drawings were held for: any resize draws them first.
    QImage& image = const_cast<TPaintPage&>(page(Page::Plot)).image();
    for (const auto& draw : heldDrawings_) {
        QPainter p(&image);
        draw(p);
    }
    heldDrawings_.clear();
}

void LMyFFTDrawPhase::drawLineOn(QPainter& p, Qt::PenStyle style) {
    const auto sx = toPixel(scale_.screenX(line_.x));
    if (!sx) return;
    line_.screenX = *sx;
    p.setPen(QPen(toQColor(PlotColors::Red), 1, style));
    p.drawLine(*sx, 0, *sx, height() - 10);
    if (!line_.circle) return;
    if (const auto sy = toPixel(scale_.screenY(LineCircleY))) {
        p.setPen(QPen(toQColor(PlotColors::Yellow), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRect(*sx - 4, *sy - 4, 8, 8));
    }
}

void LMyFFTDrawPhase::DrawLine(double x, PlotColor color, bool circle) {
    drew();
    line_.x = x;
    line_.color = color;
    line_.circle = circle;
    line_.on = true;
    TPaintPage& pg = page(Page::Plot);
    if (pg.isEmpty()) return;
    drawHeldDrawings();
    QPainter p(&pg.image());
    drawLineOn(p, Qt::DashLine);
}

void LMyFFTDrawPhase::LinePaint(QPainter& p) {
    if (line_.on) drawLineOn(p, Qt::DotLine);
}
