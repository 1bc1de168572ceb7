#include "display/PlotLayout.h"

#include "display/PlotLabels.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <utility>
#include <vector>

namespace PlotLayoutCalc {

namespace {

int measureWidestNumberText(const QFont& font, const QString& prefix, TStringFloatFormat format,
                            int precision, int digits) {
    const QFontMetrics fm(font);
    int widest = 0;
    for (int p = -100; p <= 100; ++p) {
        const double v = std::numbers::pi * std::pow(10.0, p);
        widest = std::max(widest, fm.horizontalAdvance(prefix + PlotLabels::formatFloat(
                                                                    v, format, precision, digits)));
    }
    return widest;
}

// What the widest text depends on. The font's key names its family, size, weight and
// style, which is all that its metrics come from.
struct WidestKey {
    QString font;
    QString prefix;
    TStringFloatFormat format;
    int precision, digits;
    bool operator==(const WidestKey&) const = default;
};

} // namespace

// Formatting and measuring 201 texts is the most of a layout, and every plot is laid out
// several times while it is built, with the same few fonts and formats: each combination
// is measured once for the run. The plots lay out on the GUI thread only; the lock keeps a
// stray caller on another thread safe all the same.
int widestNumberText(const QFont& font, const QString& prefix, TStringFloatFormat format,
                     int precision, int digits) {
    static std::mutex lock; // guards known
    static std::vector<std::pair<WidestKey, int>> known;
    const WidestKey key{font.key(), prefix, format, precision, digits};
    {
        const std::lock_guard<std::mutex> held(lock);
        for (const auto& [k, width] : known)
            if (k == key) return width;
    }
    const int width = measureWidestNumberText(font, prefix, format, precision, digits);
    const std::lock_guard<std::mutex> held(lock);
    known.emplace_back(key, width);
    return width;
}

PlotLayout compute(const PlotLayoutInput& in) {
    PlotLayout out;
    out.showXLabel = in.showXLabel;
    out.showXTitle = in.showXTitle;
    out.showYLabel = in.showYLabel;
    out.showYTitle = in.showYTitle;
    out.showPlotTitle = in.showPlotTitle;
    const int W = in.width;
    const int H = in.height;
    const QFontMetrics labelFm(in.axisLabelFont);
    const QFontMetrics titleFm(in.axisTitleFont);
    const QFontMetrics plotTitleFm(in.plotTitleFont);
    const QFontMetrics coordFm(in.mouseCoordFont);

    // Each pass may turn parts off; a pass that turns nothing off ends the loop, so the
    // layout never repeats without end however small the control is.
    for (;;) {
        int left = -30;
        int plotBottom = H;
        int labelBottom = H;
        int top = 0;
        int yTitleWidth = 0;
        int yTitleTextW = 0, yTitleTextH = 0;
        if (out.showXLabel) plotBottom = static_cast<int>(plotBottom - 1.2 * labelFm.height());
        if (out.showXTitle) {
            const int h = titleFm.height();
            plotBottom -= 2 * h;
            labelBottom -= 2 * h;
        }
        if (out.showYLabel) {
            const int precision = std::max(in.xLabelPrecision, in.yLabelPrecision);
            const int digits = std::max(in.xLabelDigits, in.yLabelDigits);
            left +=
                widestNumberText(in.axisLabelFont, QString(), in.xLabelFormat, precision, digits) +
                4;
        }
        if (out.showYTitle) {
            const int h = titleFm.height();
            left += 2 * h;
            yTitleWidth += 2 * h;
            yTitleTextW = titleFm.horizontalAdvance(in.yTitle);
            yTitleTextH = h;
        }
        if (out.showPlotTitle)
            top = 2 * plotTitleFm.height();
        else
            top = TopWithoutTitle;
        if (in.showCoordinates) {
            const int w = widestNumberText(in.mouseCoordFont, "x = ", in.yLabelFormat,
                                           in.yLabelPrecision, in.yLabelDigits);
            out.coord = QRect(QPoint(W - w - 5, top + 4),
                              QPoint(W - 5 - 1, top + 2 * coordFm.height() + 12 - 1));
            out.coordSet = true;
        }
        if (top < plotBottom && left < W) {
            auto rect = [](int l, int t, int r, int b) {
                return QRect(l, t, std::max(0, r - l), std::max(0, b - t));
            };
            out.plot = rect(left, top, W - RightMargin, plotBottom);
            out.xLabel = rect(left, plotBottom, W - RightMargin, labelBottom);
            out.xTitle = rect(left, labelBottom, W - RightMargin, H);
            out.yLabel = rect(yTitleWidth, top, left, H);
            out.yTitle = rect(0, top, yTitleWidth, H);
            out.yTitleWork = rect(0, 0, yTitleTextW, yTitleTextH);
            out.title = rect(0, 0, W - RightMargin, top);
            out.rightMargin = rect(W - RightMargin, 0, W, H);
            out.pagesSet = true;
        }
        bool changed = false;
        if (top > plotBottom && (out.showPlotTitle || out.showXLabel || out.showXTitle)) {
            out.showPlotTitle = out.showXLabel = out.showXTitle = false;
            changed = true;
        }
        if (left > W && (out.showYLabel || out.showYTitle)) {
            out.showYLabel = out.showYTitle = false;
            changed = true;
        }
        if (!changed) return out;
        out.pagesSet = false;
    }
}

} // namespace PlotLayoutCalc
