#include "display/PlotLabels.h"

#include "display/PlotGrid.h"

#include <algorithm>
#include <cmath>

namespace PlotLabels {
namespace {

constexpr double GeneralExponentBelow = 1.0e-5; // general form switches to exponent below this

struct Scientific {
    bool negative;
    QString mantissa; // digits with '.', no sign
    int exponent;
};

// precision-1 digits after the point in 'e' form give precision significant digits: 1234.5 with
// precision 4 gives "1.235e+03", mantissa "1.235", exponent 3. The sign comes from v because the
// text is built from |v|.
Scientific scientific(double v, int precision) {
    const QString s = QString::number(std::fabs(v), 'e', precision - 1);
    const int e = s.indexOf('e');
    return {v < 0.0, s.left(e), s.mid(e + 1).toInt()};
}

// Pads the absolute exponent with leading zeros to digits places: exponent -5 with digits 2 gives
// "E-05", and with digits 0 gives "E-5".
QString exponentText(int exponent, int digits) {
    QString e = QString::number(std::abs(exponent));
    while (e.size() < digits)
        e.prepend('0');
    return QString("E") + (exponent < 0 ? '-' : '+') + e;
}

QString trimZeros(QString s) {
    // Without a point the zeros are integer digits, so "1200" is returned unchanged.
    if (!s.contains('.')) return s;
    while (s.endsWith('0'))
        s.chop(1);
    if (s.endsWith('.')) s.chop(1);
    return s;
}

QString groupThousands(const QString& fixed) {
    const bool neg = fixed.startsWith('-');
    QString body = neg ? fixed.mid(1) : fixed;
    const int dot = body.indexOf('.');
    QString intPart = dot < 0 ? body : body.left(dot);
    const QString rest = dot < 0 ? QString() : body.mid(dot);
    // Commas go every three digits counted leftwards from the point, with the sign held aside so
    // it never counts as a digit: "-1234567.89" gives "-1,234,567.89".
    for (int i = int(intPart.size()) - 3; i > 0; i -= 3)
        intPart.insert(i, ',');
    return (neg ? "-" : "") + intPart + rest;
}

QString general(double v, int precision, int digits) {
    if (v == 0.0) return "0";
    const Scientific s = scientific(v, precision);
    const QString sign = s.negative ? "-" : "";
    // Exponent form when the value has more integer digits than precision or is tiny: 123456 with
    // precision 4 and 2 exponent digits gives "1.235E+05".
    if (s.exponent >= precision || std::fabs(v) < GeneralExponentBelow)
        return sign + trimZeros(s.mantissa) + exponentText(s.exponent, digits);
    // Otherwise enough decimals for precision significant digits, then trimmed: 12.5 with
    // precision 4 has exponent 1, so 2 decimals give "12.50", then "12.5".
    const int decimals = std::max(0, precision - 1 - s.exponent);
    return trimZeros(QString::number(v, 'f', decimals));
}

QString exponentForm(double v, int precision, int digits) {
    const Scientific s = scientific(v, precision);
    return (s.negative ? "-" : "") + s.mantissa + exponentText(s.exponent, digits);
}

} // namespace

QString formatFloat(double v, TStringFloatFormat format, int precision, int digits) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    // Out-of-range settings are clamped first: precision 0 acts as 1, and the exponent is padded
    // to at most 4 places whatever digits is.
    precision = std::clamp(precision, 1, 17);
    digits = std::clamp(digits, 0, 18);
    const int expDigits = std::min(digits, 4);
    switch (format) {
    case sffGeneral:
        return general(v, precision, expDigits);
    case sffExponent:
        return exponentForm(v, precision, expDigits);
    case sffFixed:
    case sffNumber:
    case sffCurrency: {
        // The fixed forms fall back to general form without exponent padding once |v| reaches
        // 10^precision: 50000 with precision 4 prints as "5E+4".
        if (std::fabs(v) >= std::pow(10.0, precision)) return general(v, precision, 0);
        const QString fixed = QString::number(v, 'f', digits);
        if (format == sffFixed) return fixed;
        const QString grouped = groupThousands(fixed);
        if (format == sffNumber) return grouped;
        // The dollar sign goes after the minus: -1234.5 with digits 2 gives "-$1,234.50".
        return grouped.startsWith('-') ? "-$" + grouped.mid(1) : "$" + grouped;
    }
    }
    // Reached only for a format value outside the listed cases.
    return general(v, precision, expDigits);
}

std::vector<GridLine> frequencyGridLines(int points, double topHz) {
    std::vector<GridLine> lines;
    lines.reserve(140);
    // Fourteen decades of ten lines each, 140 in all, matching the reserve; positions use the
    // plot's own points and top frequency.
    for (int a = 1; a <= 14; ++a)
        for (int i = 1; i <= 10; ++i)
            lines.push_back({PlotGrid::gridPosition(i * std::pow(10.0, a), points, topHz), i == 1});
    return lines;
}

std::vector<double> linearGridValues(double min, double max, int count) {
    std::vector<double> values;
    if (count <= 0) return values;
    // Divides the range into count+1 intervals and keeps the inner points: min 0, max 10, count 4
    // gives 2, 4, 6, 8.
    const double step = (max - min) / (count + 1);
    for (int k = 1; k <= count; ++k)
        values.push_back(min + k * step);
    return values;
}

std::vector<double> logGridValues(double min, double max, int count) {
    std::vector<double> values;
    if (!(min > 0.0) || !(max > min) || !std::isfinite(max)) return values;
    const double logMax = std::log10(max);
    // Starts at the power of ten at or below min, so the first values can lie below min: min 20,
    // max 1000, count 1 gives 10, 55, 100, 550, and the decade starting at 1000 is left out
    // because it is not below log10(max).
    for (double d = std::floor(std::log10(min)); d < logMax; d += 1.0) {
        const double low = std::pow(10.0, d);
        const double high = std::pow(10.0, d + 1.0);
        values.push_back(low);
        for (int k = 1; k <= count; ++k)
            values.push_back(low + k * (high - low) / (count + 1));
    }
    return values;
}

std::vector<XLabel> frequencyLabels(int controlWidth, int points, double topHz,
                                    TStringFloatFormat format, int precision, int digits) {
    // Frequencies are stored as logarithms; the first four, 20 Hz to 10 kHz, are the ones a narrow
    // control keeps.
    static const double table[10] = {std::log10(20.0),    std::log10(100.0),   std::log10(1000.0),
                                     std::log10(10000.0), std::log10(20000.0), std::log10(50.0),
                                     std::log10(200.0),   std::log10(500.0),   std::log10(2000.0),
                                     std::log10(5000.0)};
    constexpr int WideControl = 800; // pixels; narrower controls get the first 4 labels only
    const int count = controlWidth >= WideControl ? 10 : 4;
    std::vector<XLabel> labels;
    for (int k = 0; k < count; ++k) {
        const double hz = std::pow(10.0, table[k]);
        // From 1000 Hz on, the value is printed in thousands, so 10000 Hz becomes the text for 10
        // followed by "KHz".
        const QString text = hz < 1000.0
                                 ? formatFloat(hz, format, precision, digits) + "Hz"
                                 : formatFloat(hz * 0.001, format, precision, digits) + "K" + "Hz";
        // The same position PlotGrid::gridPosition would give, computed from the stored logarithm.
        labels.push_back({points * table[k] / std::log10(topHz), text});
    }
    return labels;
}

std::vector<YLabel> valueLabels(const YLabelSettings& s) {
    std::vector<YLabel> labels;
    auto fmt = [&](double v) { return formatFloat(v, s.format, s.precision, s.digits); };
    if (s.log) {
        // A log axis needs both limits positive; otherwise it gets no labels.
        if (!(s.yMin > 0.0) || !(s.yMax > 0.0)) return labels;
        const double logMax = std::log10(s.yMax);
        // Starts one decade above floor(log10 yMin) and stops below log10 yMax: yMin 0.5, yMax
        // 1000 gives labels at 1, 10 and 100. Each stands at 10^d but prints 10^(d*scale).
        for (double d = std::floor(std::log10(s.yMin)) + 1.0; d < logMax; d += 1.0)
            labels.push_back(
                {std::pow(10.0, d), fmt(std::pow(10.0, d * s.scale)) + s.unit, YLabel::Centre});
        return labels;
    }
    // The top label always gets a '+' whatever the sign of yMax; inner labels get one only when
    // positive.
    labels.push_back({s.yMax, "+" + fmt(s.yMax * s.scale) + s.unit, YLabel::Top});
    labels.push_back({s.yMin, fmt(s.yMin * s.scale) + s.unit, YLabel::Bottom});
    const double step = (s.yMax - s.yMin) / (s.numGrid + 1);
    // Labels every second inner grid line: yMin -20, yMax 20, numGrid 3 gives a step of 10 and one
    // label at k 2, value 0, printed without '+'.
    for (int k = 2; k <= s.numGrid; k += 2) {
        const double v = s.yMin + k * step;
        labels.push_back({v, (v > 0.0 ? "+" : "") + fmt(v * s.scale) + s.unit, YLabel::Centre});
    }
    return labels;
}

std::vector<PlacedText> parameterTexts(int kind, double gain, float freqHz, double q, int sx,
                                       int sy) {
    const QString qText = QString::asprintf("Q:%4.2f", q);
    const QString fText = freqHz < 1000.0f ? QString::asprintf("%4.1fHz", double(freqHz))
                                           : QString::asprintf("%4.2fKHz", double(freqHz) * 0.001);
    const QString gText = QString::asprintf("%4.1fdB", gain);
    const bool above = gain <= 0.0;
    const int x = sx - 20;
    // Rows 13 pixels apart, starting 69 pixels above the point or 20 pixels below it.
    auto at = [above](int y0, int row) { return (above ? y0 - 69 : y0 + 20) + 13 * row; };
    // Kinds up to 2, negatives included, show Q, frequency and gain; above the point these rows
    // sit at sy-69, sy-56 and sy-43.
    if (kind < 0 || kind <= 2)
        return {{x, at(sy, 0), qText}, {x, at(sy, 1), fText}, {x, at(sy, 2), gText}};
    if (kind == 3 || kind == 4 || kind == 6) return {{x, at(sy, 0), qText}, {x, at(sy, 1), fText}};
    // Kinds 5, 10 and 11 show only the frequency, at sy-43 above or sy+20 below; every other kind
    // gets no text.
    if (kind == 5 || kind == 10 || kind == 11) return {{x, above ? sy - 43 : sy + 20, fText}};
    return {};
}

int parameterKindOfType(double filterType) {
    // Codes 7 and 17 map to kinds 5 and 6; other finite codes become the truncated code minus one,
    // so type 4 gives kind 3 and type 2.9 gives kind 1.
    if (filterType == 7.0) return 5;
    if (filterType == 17.0) return 6;
    // The finiteness and magnitude test keeps the conversion to int defined; such codes fall to
    // kind 7.
    if (!std::isfinite(filterType) || std::fabs(filterType) > 1.0e6)
        return 7; // a kind without texts
    return static_cast<int>(filterType) - 1;
}

} // namespace PlotLabels
