#include "editors/eq/Crossover.h"

#include "display/BiquadResponse.h"
#include "display/Converters.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <span>

namespace Crossover {

namespace {

constexpr int BypassRow = 0;
constexpr int ButterworthFirstRow = 1;
constexpr int ButterworthLastRow = 8;
constexpr int BesselFirstRow = 9;
constexpr int BesselLastRow = 16;
constexpr int LinkwitzRileyFirstRow = 17; // orders 2, 4, 6, 8 on rows 17..20

int firstOrderType(bool hp) {
    return hp ? FilterType::ProtoHighPass1 : FilterType::ProtoLowPass1;
}
int butterworth2Type(bool hp) {
    return hp ? FilterType::ProtoHighPass2 : FilterType::ProtoLowPass2;
}
int bessel2Type(bool hp) {
    return hp ? FilterType::ProtoHighPass2AB : FilterType::ProtoLowPass2AB;
}

// Linkwitz-Riley rows: one Butterworth section doubled into sections 1 and 2 and, for
// orders 6 and 8, a second one doubled into sections 3 and 4 (coefficient 0: flat).
struct LinkwitzRileyRow {
    bool first12; // sections 1 and 2 are first order (coefficient 1.0)
    float coef12; // else their 1/Q
    float coef34; // 1/Q of sections 3 and 4, 0 when flat
};
constexpr std::array<LinkwitzRileyRow, 4> LinkwitzRileyRows = {{
    {true, 1.0f, 0.0f},                                            // order 2: 2 x BW1
    {false, ButterworthSections[2][1], 0.0f},                      // order 4: 2 x BW2
    {true, 1.0f, ButterworthSections[3][1]},                       // order 6: 2 x BW3
    {false, ButterworthSections[4][2], ButterworthSections[4][1]}, // order 8: 2 x BW4
}};

// A section's parameters, as SetFilterCoef stores them, without its response.
void setParameters(FilterCurve& c, double cornerHz, const Section& sec) {
    c.Gain = SectionGainDb;
    c.Freq = cornerHz;
    c.Q = SectionQ;
    c.Type = sec.type;
    c.CoefA = sec.coefA;
    c.CoefB = sec.coefB;
}

// An unused work section: a flat section at 1000 Hz. Its response is 0 dB and 0 phase at
// every point in either view, written directly rather than evaluated.
void setFlat(FilterCurve& c) {
    setParameters(c, FlatSectionHz, Section{});
    c.Response.fill(0.0);
}

// The cascade section by section: each section's response evaluated on its own and the
// responses added point by point, in the order of the sections.
void sumSections(std::span<FilterCurve* const> sections, double* out) {
    std::fill(out, out + ResponseGridSize::Points, 0.0);
    for (FilterCurve* c : sections) {
        c->ComputeResponse();
        for (int j = 0; j < ResponseGridSize::Points; ++j)
            out[j] += c->Response[static_cast<std::size_t>(j)];
    }
}

} // namespace

int rowOf(int typeIndex) {
    if (typeIndex < 0 || typeIndex >= TypeCount) return BypassRow;
    return XoverRowMap[static_cast<std::size_t>(typeIndex)];
}

Plan planOf(int typeIndex, bool hp) {
    Plan plan;
    const int row = rowOf(typeIndex);
    if (row == BypassRow) return plan;
    if (row == ButterworthFirstRow) {
        plan.kind = PlanKind::Direct;
        plan.total = {firstOrderType(hp), 1.0f, 0.0f};
        plan.order = 1;
        return plan;
    }
    plan.kind = PlanKind::Cascade;
    auto& s = plan.sections;
    if (row <= ButterworthLastRow) {
        const auto& e = ButterworthSections[static_cast<std::size_t>(row)];
        if (e[0] == 1.0f) s[0] = {firstOrderType(hp), 1.0f, 0.0f};
        for (int i = 1; i < SectionCount; ++i)
            if (e[i] != 0.0f) s[i] = {butterworth2Type(hp), e[i], 0.0f};
        plan.order = row;
    } else if (row <= BesselLastRow) {
        const auto& p = BesselSections[static_cast<std::size_t>(row - BesselFirstRow + 1)];
        if (p[0].a != 0.0f) s[0] = {firstOrderType(hp), p[0].a, 0.0f};
        for (int i = 1; i < SectionCount; ++i)
            if (p[i].a != 0.0f) s[i] = {bessel2Type(hp), p[i].a, p[i].b};
        plan.order = row - BesselFirstRow + 1;
    } else {
        const int half = row - LinkwitzRileyFirstRow + 1;
        const LinkwitzRileyRow& lr = LinkwitzRileyRows[static_cast<std::size_t>(half - 1)];
        const Section s12 = lr.first12 ? Section{firstOrderType(hp), 1.0f, 0.0f}
                                       : Section{butterworth2Type(hp), lr.coef12, 0.0f};
        s[0] = s12;
        s[1] = s12;
        if (lr.coef34 != 0.0f) {
            s[2] = {butterworth2Type(hp), lr.coef34, 0.0f};
            s[3] = s[2];
        }
        plan.order = 2 * half;
    }
    // The total takes the last section set active; Linkwitz-Riley rows set theirs in
    // the order 1, 3, 2, 4, 5, which ends on section 2 or 4 just as 1..5 does.
    for (const Section& sec : s)
        if (sec.active()) plan.total = sec;
    return plan;
}

int totalCurveOf(bool hp, int baseCurve) {
    return hp ? baseCurve : baseCurve + 1;
}

int computeSide(Plot& plot, bool hp, int typeIndex, double cornerHz, int baseCurve) {
    if (baseCurve < 0 || baseCurve + WorkSectionOffset + SectionCount > Plot::SectionCount)
        return -1;
    const Plan plan = planOf(typeIndex, hp);
    const int t = totalCurveOf(hp, baseCurve);
    FilterCurve& total = *plot.Curve[static_cast<std::size_t>(t)];
    if (plan.kind != PlanKind::Cascade) {
        total.SetFilterCoef(SectionGainDb, cornerHz, SectionQ, plan.total.type, plan.total.coefA,
                            plan.total.coefB);
        return t;
    }
    // Each work section takes its section's design; the cascade is then evaluated as one
    // response, which costs about what one section alone costs. The sections' own
    // responses are evaluated and summed only where the cascade cannot be evaluated.
    std::array<Biquad, SectionCount> designs{};
    std::array<FilterCurve*, SectionCount> active{};
    int activeCount = 0;
    int designed = 0;
    for (int i = 0; i < SectionCount; ++i) {
        const Section& sec = plan.sections[static_cast<std::size_t>(i)];
        FilterCurve& c = *plot.Curve[static_cast<std::size_t>(baseCurve + WorkSectionOffset + i)];
        if (!sec.active()) {
            setFlat(c);
            continue;
        }
        setParameters(c, cornerHz, sec);
        active[static_cast<std::size_t>(activeCount++)] = &c;
        // A section that cannot be designed is flat: it adds nothing.
        if (c.Design(designs[static_cast<std::size_t>(designed)])) ++designed;
    }
    // The total's own response is replaced by the cascade, so only its parameters (shown
    // by the marker and the parameter box) are set here.
    setParameters(total, cornerHz, plan.total);
    double* out = total.Response.data();
    const bool done = total.PhaseMode == 0 ? cascadeMagnitude(designs.data(), designed, out)
                                           : cascadePhase(designs.data(), designed, !hp, out);
    if (!done) sumSections({active.data(), static_cast<std::size_t>(activeCount)}, out);
    return t;
}

void CalcHpLpCurve(Plot& plot, bool hp, int typeIndex, double cornerHz, int baseCurve) {
    const int t = computeSide(plot, hp, typeIndex, cornerHz, baseCurve);
    if (t < 0) return;
    plot.DrawBandMarker(t, 0.0f, hp ? HighPassMarkerKind : LowPassMarkerKind);
}

std::string freqText(double hz, FreqTextKind kind) {
    char buf[64];
    if (hz >= 1000.0)
        std::snprintf(buf, sizeof buf, "%1.2fK", hz * 0.001);
    else
        std::snprintf(buf, sizeof buf, kind == FreqTextKind::Stepped ? " %1.1f" : "%1.1f", hz);
    return buf;
}

std::optional<TypedFreq> parseTypedFreq(std::string_view text) {
    std::string s(text);
    for (const char* hzSuffix : {"HZ", "Hz", "hZ", "hz"})
        if (s.find(hzSuffix) != std::string::npos) s.erase(s.size() >= 2 ? s.size() - 2 : 0);
    bool kilo = false;
    for (const char* kSuffix : {"k", "K"})
        if (s.find(kSuffix) != std::string::npos) {
            if (!s.empty()) s.pop_back();
            kilo = true;
        }
    if (s.empty() || s == "." || s == "0") return std::nullopt;
    if (s.find_first_not_of("0123456789.,") != std::string::npos) return std::nullopt;
    if (std::count(s.begin(), s.end(), '.') > 1) return std::nullopt;

    // The longest leading decimal number: digits with at most one point; a comma ends it.
    // from_chars reads it whatever the locale.
    const std::size_t end = std::min(s.find(','), s.size());
    double value = 0.0;
    if (end > 0 && s.substr(0, end) != ".") {
        const auto res = std::from_chars(s.data(), s.data() + end, value);
        if (res.ec != std::errc()) value = 0.0;
    }
    if (kilo) value *= 1000.0;
    // A frequency of 0 has no place on the grid and is refused like the bands' 0.
    if (!(value > 0.0)) return std::nullopt;
    const int code = std::clamp(Converters::FreqToCode(value), 0, Converters::MaxFreqCode);
    return TypedFreq{code, Converters::CodeToFreq(code)};
}

} // namespace Crossover
