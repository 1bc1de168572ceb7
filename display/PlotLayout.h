#pragma once
#include "display/PlotTypes.h"

#include <QFont>
#include <QRect>
#include <QString>

// Where the plot's screen areas (pages) lie on the control, from its size, the shown parts
// and the fonts. Pure: measures text with QFontMetrics and needs no window.
struct PlotLayoutInput {
    int width = 0; // control, pixels
    int height = 0;
    bool showXLabel = true, showXTitle = false, showYLabel = true, showYTitle = false;
    bool showPlotTitle = false, showCoordinates = true;
    QFont axisLabelFont, axisTitleFont, plotTitleFont, mouseCoordFont;
    QString xMinText; // XMin formatted with the X label settings
    QString xTitle, yTitle, plotTitle;
    TStringFloatFormat xLabelFormat = sffGeneral, yLabelFormat = sffGeneral;
    int xLabelPrecision = 4, yLabelPrecision = 5, xLabelDigits = 4, yLabelDigits = 4;
};

struct PlotLayout {
    bool pagesSet = false; // false: the control is too small; the pages keep their bounds
    QRect plot, xLabel, xTitle, yLabel, yTitle, yTitleWork, title, rightMargin, coord;
    bool coordSet = false;
    // The parts shown after the layout: a control too small for them turns them off.
    bool showXLabel = true, showXTitle = false, showYLabel = true, showYTitle = false;
    bool showPlotTitle = false;
};

namespace PlotLayoutCalc {
constexpr int RightMargin = 10;     // pixels, the empty strip at the right edge
constexpr int TopWithoutTitle = 10; // pixels above the plot when no title is shown
// The layout; turns titles and labels off (once each) when they do not fit.
PlotLayout compute(const PlotLayoutInput& in);
// Width in pixels of the widest of the texts prefix + pi * 10^p, p = -100..100.
int widestNumberText(const QFont& font, const QString& prefix, TStringFloatFormat format,
                     int precision, int digits);
} // namespace PlotLayoutCalc
