#pragma once
#include "display/PlotTypes.h"

#include <QString>

#include <vector>

// Grid, tick and label computations of the response plot, kept apart from the widget so
// that they can be checked without a window. Positions are data values; the widget maps
// them to pixels through its PlotScale.
namespace PlotLabels {

// A number as the plot prints it: general, exponent, fixed, thousands-separated or
// currency form with the given precision (significant digits) and digits (decimals, or the
// minimum exponent digits of the general and exponent forms). Always a '.' decimal point.
QString formatFloat(double v, TStringFloatFormat format, int precision, int digits);

struct GridLine {
    double position; // x data value (grid position)
    bool decade;     // drawn in the axis colour
};
// Vertical grid of a linear x axis: i * 10^a Hz for a = 1..14, i = 1..10, in drawing order;
// decade lines (i = 1) are flagged so they end up in the axis colour.
std::vector<GridLine> frequencyGridLines(int points, double topHz);

// Linear axis: `count` values evenly inside (min, max), excluding both ends.
std::vector<double> linearGridValues(double min, double max, int count);
// Log axis: each power of ten from floor(log10 min) while below max, then `count` values
// evenly between it and the next power. Empty for non-positive limits.
std::vector<double> logGridValues(double min, double max, int count);

struct XLabel {
    double position; // x data value
    QString text;
};
// Frequency labels under the plot: 10 labels from a control 800 pixels wide, else 4.
std::vector<XLabel> frequencyLabels(int controlWidth, int points, double topHz,
                                    TStringFloatFormat format, int precision, int digits);

struct YLabel {
    enum Anchor { Top, Bottom, Centre };
    double value; // y data value where the label stands
    QString text;
    Anchor anchor; // Top: at y = 0; Bottom: ends at the line; Centre: centred on the line
};
struct YLabelSettings {
    double yMin, yMax;
    int numGrid;
    double scale; // multiplies the printed values (10 for phase units of 10 degrees)
    QString unit;
    TStringFloatFormat format;
    int precision, digits;
    bool log;
};
std::vector<YLabel> valueLabels(const YLabelSettings& s);

struct PlacedText {
    int x, y;
    QString text;
};
// The parameter texts of a band marker at pixel (sx, sy): Q, frequency and gain, above the
// point for a gain <= 0 and below it otherwise; which texts depends on the band kind.
std::vector<PlacedText> parameterTexts(int kind, double gain, float freqHz, double q, int sx,
                                       int sy);
// The parameter-text kind of a band circle from its stored filter type code.
int parameterKindOfType(double filterType);

} // namespace PlotLabels
