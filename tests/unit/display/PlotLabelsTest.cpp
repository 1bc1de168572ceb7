/*
 * Checks the label and grid helpers behind the plot: number formatting in several formats and
 * under a comma locale, and frequency grid lines with their decade flags. It also covers linear
 * and log grid values and frequency labels by control width. The remaining cases cover value
 * labels of the magnitude and phase displays, and the parameter texts placed next to a filter
 * point.
 */
#include "display/PlotLabels.h"
#include "display/PlotGrid.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace {

using namespace PlotLabels;

TEST(PlotLabels, FormatFloat) {
    // General format drops trailing zeros and switches to a mantissa with a four-digit exponent
    // once the value needs more digits than the precision; for example, 314159 with precision 4
    // gives 3.142E+0005. Fixed format falls back to a short exponent when the value is too large.
    // Number and currency formats group thousands with commas.
    const struct {
        const char* name;
        double v;
        TStringFloatFormat f;
        int precision, digits;
        const char* expected;
    } cases[] = {
        {"general integer", 18.0, sffGeneral, 5, 4, "18"},
        {"general negative", -180.0, sffGeneral, 5, 4, "-180"},
        {"general zero", 0.0, sffGeneral, 5, 4, "0"},
        {"general fraction", 4.5, sffGeneral, 5, 4, "4.5"},
        {"general rounds to precision", 3.14159265, sffGeneral, 4, 4, "3.142"},
        {"general carry", 9.99999, sffGeneral, 5, 4, "10"},
        {"general too many digits", 314159.0, sffGeneral, 4, 4, "3.142E+0005"},
        {"general tiny", 3.14159e-7, sffGeneral, 5, 4, "3.1416E-0007"},
        {"general frequency", 19.999999999999996, sffGeneral, 4, 4, "20"},
        {"exponent", 1234.5, sffExponent, 3, 2, "1.23E+03"},
        {"fixed", 2.5, sffFixed, 5, 2, "2.50"},
        {"fixed too large", 123456.0, sffFixed, 4, 2, "1.235E+5"},
        {"number groups thousands", 1234567.26, sffNumber, 15, 1, "1,234,567.3"},
        {"currency", -1234.5, sffCurrency, 15, 2, "-$1,234.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatFloat(c.v, c.f, c.precision, c.digits).toStdString(), c.expected);
    }
}

TEST(PlotLabels, FormatFloatPrintsAPointUnderACommaLocale) {
    // Qt's default locale set to German (comma decimals); the C library's too where the
    // system has it.
    const QLocale savedLocale;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // setlocale may reuse the buffer it returns, so the old name is copied before the locale
    // changes. Both locales are restored before any expectation runs.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const std::string general = formatFloat(4.5, sffGeneral, 5, 4).toStdString();
    const std::string fixed = formatFloat(1234.5, sffNumber, 15, 1).toStdString();
    // The Q text of parameterTexts is checked under the same locale.
    const std::string q = parameterTexts(0, 3.0, 999.9f, 1.0, 0, 0)[0].text.toStdString();
    std::setlocale(LC_NUMERIC, saved.c_str());
    QLocale::setDefault(savedLocale);
    EXPECT_EQ(general, "4.5");
    EXPECT_EQ(fixed, "1,234.5");
    EXPECT_EQ(q, "Q:1.00");
}

TEST(PlotLabels, DecadeGridLinesAreFlaggedForTheAxisColour) {
    const auto lines = frequencyGridLines(4096, 48000);
    // 4096 points at 48 kHz give 140 grid lines. A line counts as a decade when log10 of its
    // frequency is within 1e-9 of a whole number.
    ASSERT_EQ(lines.size(), 140u);
    const double visibleMin = 966, visibleMax = 3940;
    int decadesInView = 0;
    for (const auto& l : lines) {
        const double hz = PlotGrid::frequencyAt(l.position);
        const bool isDecade = std::fabs(std::log10(hz) - std::round(std::log10(hz))) < 1e-9;
        // i = 10 duplicates the next decade's i = 1, drawn later in the axis colour.
        if (l.decade) {
            EXPECT_TRUE(isDecade) << hz;
        }
        if (l.decade && l.position >= visibleMin && l.position <= visibleMax) ++decadesInView;
    }
    EXPECT_EQ(decadesInView, 3); // 100 Hz, 1 kHz, 10 kHz; 10 Hz lies left of the view
    EXPECT_LT(PlotGrid::gridPosition(10.0), visibleMin);
}

TEST(PlotLabels, LinearGridValues) {
    const struct {
        const char* name;
        int count;
        std::vector<double> expected;
    } cases[] = {
        {"phase: every 4.5 units", 7, {-13.5, -9, -4.5, 0, 4.5, 9, 13.5}},
        {"magnitude: every 3 dB", 11, {-15, -12, -9, -6, -3, 0, 3, 6, 9, 12, 15}},
        {"none", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The count of lines is spread evenly strictly inside -18 to 18, spaced 36 / (count + 1)
        // apart: 7 lines gives 4.5, and 11 gives 3.
        const auto v = linearGridValues(-18, 18, c.count);
        ASSERT_EQ(v.size(), c.expected.size());
        for (size_t i = 0; i < v.size(); ++i)
            EXPECT_NEAR(v[i], c.expected[i], 1e-12);
    }
}

TEST(PlotLabels, LogGridValuesPerDecade) {
    // Gives one value per decade start plus one midway through the decade: 1 + (10 - 1) / 2 = 5.5
    // and 10 + 90 / 2 = 55. A lower limit of 0 gives no values.
    const auto v = logGridValues(1, 100, 1);
    const std::vector<double> expected = {1, 5.5, 10, 55};
    ASSERT_EQ(v.size(), expected.size());
    for (size_t i = 0; i < v.size(); ++i)
        EXPECT_NEAR(v[i], expected[i], 1e-9);
    EXPECT_TRUE(logGridValues(0, 100, 3).empty());
}

// Below 800 pixels, only 20Hz and the decade labels are shown. At 800 pixels, 20KHz, 50Hz, 200Hz,
// 500Hz, 2KHz and 5KHz are appended after them.
TEST(PlotLabels, FrequencyLabelCountDependsOnControlWidth) {
    const struct {
        const char* name;
        int width;
        std::vector<std::string> texts;
    } cases[] = {
        {"799 pixels", 799, {"20Hz", "100Hz", "1KHz", "10KHz"}},
        {"800 pixels",
         800,
         {"20Hz", "100Hz", "1KHz", "10KHz", "20KHz", "50Hz", "200Hz", "500Hz", "2KHz", "5KHz"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto labels = frequencyLabels(c.width, 4096, 48000, sffGeneral, 4, 4);
        ASSERT_EQ(labels.size(), c.texts.size());
        for (size_t i = 0; i < labels.size(); ++i)
            EXPECT_EQ(labels[i].text.toStdString(), c.texts[i]);
    }
    // The third label, 1KHz, sits at the grid position of 1000 Hz.
    EXPECT_NEAR(frequencyLabels(595, 4096, 48000, sffGeneral, 4, 4)[2].position,
                PlotGrid::gridPosition(1000), 1e-9);
}

std::vector<std::string> texts(const std::vector<YLabel>& labels) {
    std::vector<std::string> out;
    for (const auto& l : labels)
        out.push_back(l.text.toStdString());
    return out;
}

TEST(PlotLabels, ValueLabelsOfMagnitudeAndPhaseDisplay) {
    // Eleven lines every 3 dB carry labels every 6 dB, with the top and bottom limits listed
    // first. Positive values get a plus sign, and 0 gets none.
    YLabelSettings mag{-18, 18, 11, 1.0, "dB", sffGeneral, 5, 4, false};
    EXPECT_EQ(texts(valueLabels(mag)), (std::vector<std::string>{"+18dB", "-18dB", "-12dB", "-6dB",
                                                                 "0dB", "+6dB", "+12dB"}));
    YLabelSettings phase{-18, 18, 7, 10.0, QString::fromUtf8("\u00B0"), sffGeneral, 5, 4, false};
    const auto p = valueLabels(phase);
    EXPECT_EQ(texts(p), (std::vector<std::string>{"+180\u00B0", "-180\u00B0", "-90\u00B0",
                                                  "0\u00B0", "+90\u00B0"}));
    EXPECT_EQ(p[0].anchor, YLabel::Top);
    EXPECT_EQ(p[1].anchor, YLabel::Bottom);
    EXPECT_DOUBLE_EQ(p[4].value, 9.0); // labels every 9 units, lines every 4.5
}

TEST(PlotLabels, ParameterTextsAboveOrBelowThePoint) {
    const struct {
        const char* name;
        int kind;
        double gain;
        float freq;
        std::vector<std::pair<int, std::string>> expected; // y, text
    } cases[] = {
        {"peak cut: above", 0, -3.0, 999.9f, {{31, "Q:1.00"}, {44, "999.9Hz"}, {57, "-3.0dB"}}},
        {"peak boost: below",
         0,
         3.0,
         1000.0f,
         {{120, "Q:1.00"}, {133, "1.00KHz"}, {146, " 3.0dB"}}},
        {"0 dB counts as above", 2, 0.0, 50.0f, {{31, "Q:1.00"}, {44, "50.0Hz"}, {57, " 0.0dB"}}},
        {"low pass: Q and frequency", 3, 0.0, 2000.0f, {{31, "Q:1.00"}, {44, "2.00KHz"}}},
        {"allpass 2: Q and frequency", 6, 1.0, 2000.0f, {{120, "Q:1.00"}, {133, "2.00KHz"}}},
        {"allpass 1: frequency only", 5, 0.0, 2000.0f, {{57, "2.00KHz"}}},
        {"high-pass handle", 10, 0.0, 80.0f, {{57, "80.0Hz"}}},
        {"low-pass handle below", 11, 2.0, 80.0f, {{120, "80.0Hz"}}},
        {"kind without texts", 8, 0.0, 80.0f, {}},
        {"negative kind: all three",
         -1,
         0.0,
         80.0f,
         {{31, "Q:1.00"}, {44, "80.0Hz"}, {57, " 0.0dB"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Texts sit at x 280, 20 pixels left of the point at 300, 100, on rows 13 pixels apart.
        // Above the point they start from y 31, except that a lone frequency takes row 57; below
        // it they start from y 120. Cuts and 0 dB go above and boosts go below. A positive gain is
        // padded with a space, not a plus.
        const auto t = parameterTexts(c.kind, c.gain, c.freq, 1.0, 300, 100);
        ASSERT_EQ(t.size(), c.expected.size());
        for (size_t i = 0; i < t.size(); ++i) {
            EXPECT_EQ(t[i].x, 280);
            EXPECT_EQ(t[i].y, c.expected[i].first);
            EXPECT_EQ(t[i].text.toStdString(), c.expected[i].second);
        }
    }
}

TEST(PlotLabels, ParameterKindOfAStoredFilterType) {
    const struct {
        double type;
        int kind;
    } cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {7, 5}, {17, 6}, {10, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(parameterKindOfType(c.type), c.kind);
    }
    // NaN maps to a kind that yields no texts at all.
    EXPECT_TRUE(parameterTexts(parameterKindOfType(std::nan("")), 0, 100, 1, 0, 0).empty());
}

} // namespace
