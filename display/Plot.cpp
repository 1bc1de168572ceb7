/*
 * Keeps the filter curves of one editor, each owned through a unique_ptr, and turns them into
 * calls on a ResponseTarget. ComputeSum adds the responses of sections 0 to SumSection-1 into the
 * SumSection curve and, in phase mode 1, wraps the result. DrawSumCurve runs ComputeSum before
 * drawing, so the drawn sum reflects the section responses as they are at that call. Marker and
 * band drawing read a section's Freq, Gain, Q, Type and Response directly, and every drawing call
 * is skipped when Target is null.
 */
#include "display/Plot.h"

#include <algorithm>
#include <utility>

namespace {

// Equals SumSection (12), so sumSections adds exactly the sections that lie below the sum curve.
constexpr int SummedSections = Plot::SumSection;

// out[i] = sum of the sections' points, in section order. The block buffer cannot
// alias a section, so the additions run as vector operations; the cost is reading
// the twelve responses from the cache.
void sumSections(const std::array<const double*, SummedSections>& sections, double* out) {
    constexpr int n = ResponseGridSize::Points;
    // Works in blocks of 256 points on a zeroed stack accumulator, so each output point is written
    // once, after all twelve sections have been added to it.
    constexpr int block = 256;
    for (int base = 0; base < n; base += block) {
        std::array<double, block> acc{};
        for (const double* section : sections) {
            const double* r = section + base;
            for (int j = 0; j < block; ++j)
                acc[static_cast<std::size_t>(j)] += r[j];
        }
        std::copy(acc.begin(), acc.end(), out + base);
    }
}

} // namespace

Plot::Plot(ResponseTarget* target) : Target(target) {
    // Each section starts as a 0 dB high shelf at 1000 Hz, Q 0.4: flat.
    for (auto& c : Curve)
        c = std::make_unique<FilterCurve>();
}

Plot::~Plot() = default;

void Plot::SetPhaseMode(std::uint8_t mode) {
    PhaseMode = mode;
    for (auto& c : Curve)
        c->PhaseMode = mode;
}

std::uint8_t Plot::GetPhaseMode() const {
    return PhaseMode;
}

void Plot::DrawBandMarker(int index, float y, int kind) {
    if (index < 0 || index >= SectionCount || Target == nullptr) return;
    const FilterCurve& c = *Curve[static_cast<std::size_t>(index)];
    const auto x = gridPositionOf(c.Freq);
    if (!x) return;
    // The modulo makes the colours repeat once the index passes the palette size.
    const ColorBgr color = BandColors[static_cast<std::size_t>(index) % BandColors.size()];
    Target->drawBlock(y, *x, color, index, false, kind);
    Target->setBlockParameter(index, c.Freq, c.Gain, c.Q, c.Type);
}

void Plot::ComputeSum() {
    constexpr int n = ResponseGridSize::Points;
    double* sum = Curve[SumSection]->Response.data();
    std::array<const double*, SumSection> sections{};
    for (std::size_t s = 0; s < sections.size(); ++s)
        sections[s] = std::as_const(Curve[s]->Response).data(); // a flat one stays without storage
    sumSections(sections, sum);
    // Only phase mode 1 wraps; any other mode leaves the plain sum.
    if (PhaseMode != 1) return;
    constexpr double full = 2.0 * PhaseRange;
    for (int i = 0; i < n; ++i) {
        double v = sum[i];
        // Each side subtracts or adds a full turn of 2*PhaseRange at most twice: 2.5*PhaseRange
        // becomes 0.5*PhaseRange, 3.5*PhaseRange becomes -0.5*PhaseRange, and 5.5*PhaseRange stays
        // outside at 1.5*PhaseRange.
        if (v > PhaseRange) {
            v -= full;
            if (v > PhaseRange) v -= full;
        } else if (v < -PhaseRange) {
            v += full;
            if (v < -PhaseRange) v += full;
        }
        sum[i] = v;
    }
}

void Plot::DrawSumCurve(int colourIndex) {
    ComputeSum();
    if (Target == nullptr) return;
    // With ten colours, a colour index of 15 draws in the last colour and -2 in the first.
    const int ci = std::clamp(colourIndex, 0, static_cast<int>(CurveColors.size()) - 1);
    Target->fftDraw(Curve[SumSection]->Response.data(), ResponseGridSize::Points, SumSection,
                    CurveColors[static_cast<std::size_t>(ci)], 0);
}

void Plot::ShowBandCurve(int kind, int curve, float gain, float q, bool show) {
    // The clamp runs before the Target and range checks, so -3 shows section 0.
    if (curve < 0) curve = 0;
    if (Target == nullptr) return;
    // Hiding and an out-of-range section both clear the curve display, so no earlier band stays
    // shown.
    if (!show || curve >= SectionCount) {
        Target->setCurveDisplay(false);
        return;
    }
    const FilterCurve& c = *Curve[static_cast<std::size_t>(curve)];
    const auto x = gridPositionOf(c.Freq);
    if (!x) {
        Target->setCurveDisplay(false);
        return;
    }
    Target->drawParam(kind, gain, *x, static_cast<float>(c.Freq), q, HighlightColor);
    Target->drawCurveFill(kind, c.Response.data(), ResponseGridSize::Points);
    Target->setCurveDisplay(true);
}
