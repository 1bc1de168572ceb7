#pragma once

// The filter sections of one EQ editor and the three drawing operations that hand
// them to the editor's response plot. Section roles: 0–6 PEQ bands, 10 high-pass
// total, 11 low-pass total, 12 the sum of 0–11, 13–17 crossover work sections; the
// others stay flat.

#include "display/FilterCurve.h"
#include "display/ResponseTarget.h"

#include <array>
#include <cstdint>
#include <memory>

class Plot {
public:
    static constexpr int SectionCount = 27;
    static constexpr int HighPassTotal = 10;
    static constexpr int LowPassTotal = 11;
    static constexpr int SumSection = 12; // also the sum curve's plot id
    static constexpr int FirstWorkSection = 13;

    // target may be null: the computation works, the drawing operations draw nothing.
    explicit Plot(ResponseTarget* target);
    ~Plot();
    Plot(const Plot&) = delete;
    Plot& operator=(const Plot&) = delete;

    // Stores the mode here and in every section; recomputes nothing.
    void SetPhaseMode(std::uint8_t mode);
    std::uint8_t GetPhaseMode() const;

    // Marker `index` (a section number) at the section's frequency and height y.
    // An index outside the sections, or a section frequency with no grid position,
    // draws nothing.
    void DrawBandMarker(int index, float y, int kind);
    // Sums sections 0–11 into section 12 and draws it as plot 12 in CurveColors[colourIndex]
    // (an index outside 0–9 is clamped).
    void DrawSumCurve(int colourIndex);
    // Shows or hides the highlighted band of section `curve` (negative taken as 0).
    void ShowBandCurve(int kind, int curve, float gain, float q, bool show);

    // The summing step of DrawSumCurve, without drawing: section 12 = sum of 0–11,
    // in phase mode wrapped back into ±18 units by at most two steps of 36.
    void ComputeSum();

    int Count = SectionCount;
    std::uint8_t PhaseMode = 0;
    ResponseTarget* Target = nullptr;
    std::array<std::unique_ptr<FilterCurve>, SectionCount> Curve;
};
