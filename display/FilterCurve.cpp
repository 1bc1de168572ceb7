/*
 * Designs one EQ section's biquad from its stored type, frequency, gain and Q (plus CoefA and
 * CoefB for the prototype types) and evaluates it on the response grid. SetFilter and
 * SetFilterCoef store the parameters and call ComputeResponse. ComputeResponse runs
 * ComputeCoefficients, which calls Design and writes the shared scratch arrays. It reads them back
 * at once and fills Response with magnitude, or with phase moved onto each type's branch by
 * correctPhase. Every FilterCurve shares the scratch arrays, so no other section may be designed
 * between that write and that read.
 */
#include "display/FilterCurve.h"

#include "display/ResponseGrid.h"

#include <cmath>
#include <numbers>

// Starts as the identity filter (b0 = a0 = 1, rest 0). Only a successful ComputeCoefficients
// overwrites it, so after a failure it still holds the previous section's coefficients.
std::array<double, 3> FilterCoefB = {1.0, 0.0, 0.0};
std::array<double, 3> FilterCoefA = {1.0, 0.0, 0.0};

Complex ComplexAdd(Complex x, Complex y) {
    return {x.re + y.re, x.im + y.im};
}

double ComplexAbs(Complex x) {
    return std::sqrt(x.re * x.re + x.im * x.im);
}

// CoefA and CoefB are left as they were, so a prototype type set through this call uses whatever
// prototype coefficients were stored earlier (0 by default).
void FilterCurve::SetFilter(double gain, double freq, double q, int type) {
    Gain = gain;
    Freq = freq;
    Q = q;
    Type = type;
    ComputeResponse();
}

void FilterCurve::SetFilterCoef(double gain, double freq, double q, int type, float coefA,
                                float coefB) {
    Gain = gain;
    Freq = freq;
    Q = q;
    Type = type;
    CoefA = coefA;
    CoefB = coefB;
    ComputeResponse();
}

// Although const, this writes the global scratch; on failure nothing is written and the earlier
// contents stay.
bool FilterCurve::ComputeCoefficients() const {
    Biquad f;
    if (!Design(f)) return false;
    FilterCoefB = {f.b0, f.b1, f.b2};
    FilterCoefA = {f.a0, f.a1, f.a2};
    return true;
}

bool FilterCurve::Design(Biquad& out) const {
    if (Type < FilterType::First || Type > FilterType::Last) return false;
    // Only a frequency strictly inside (0, 48 kHz) maps onto the unit circle.
    if (!std::isfinite(Freq) || Freq <= 0.0 || Freq >= ResponseGridSize::TopHz) return false;

    // K is the bilinear-transform prewarped frequency tan(π f / fs). For example, 24 kHz at the 96
    // kHz design rate gives tan(π/4) = 1. The range check above keeps the tangent finite and
    // positive.
    const double K = std::tan(std::numbers::pi * Freq / ResponseGridSize::DesignRateHz);
    // V is the linear amplitude of the gain's magnitude: 6 dB gives 10^0.3 ≈ 1.995. The cut
    // branches use the same V and place it in the denominator instead.
    const double V = std::pow(10.0, std::fabs(Gain) * 0.05);
    const double K2 = K * K;
    // D is the shared denominator of the Q-based types. A Q of 0 makes K/Q infinite, and the
    // finite check at the end rejects it.
    const double D = 1.0 + K / Q + K2;
    const double A = CoefA;
    const double B = CoefB;
    Biquad f;
    switch (Type) {
    case FilterType::Peak:
        // For a boost, V scales the numerator's K/Q terms, so at K²=1 the ratio becomes V. A cut
        // swaps numerator and denominator and normalises by Dp, so −g dB is the exact reciprocal
        // of +g dB.
        if (Gain >= 0.0) {
            f = {(1.0 + V * K / Q + K2) / D, 2.0 * (K2 - 1.0) / D,  (1.0 - V * K / Q + K2) / D, 1.0,
                 2.0 * (K2 - 1.0) / D,       (1.0 - K / Q + K2) / D};
        } else {
            const double Dp = 1.0 + V * K / Q + K2;
            f = {(1.0 + K / Q + K2) / Dp, 2.0 * (K2 - 1.0) / Dp,      (1.0 - K / Q + K2) / Dp, 1.0,
                 2.0 * (K2 - 1.0) / Dp,   (1.0 - V * K / Q + K2) / Dp};
        }
        break;
    case FilterType::HighPass:
        f = {1.0 / D, -2.0 / D, 1.0 / D, 1.0, 2.0 * (K2 - 1.0) / D, (1.0 - K / Q + K2) / D};
        break;
    case FilterType::LowPass:
        f = {K2 / D, 2.0 * K2 / D, K2 / D, 1.0, 2.0 * (K2 - 1.0) / D, (1.0 - K / Q + K2) / D};
        break;
    case FilterType::BandPass: {
        // This equals Q·D, because every term is multiplied through by Q. Since b1 = 0 and b2 =
        // −b0, the gain is zero at DC and at Nyquist.
        const double Db = Q + K + Q * K2;
        f = {2.0 * K / Db,         0.0, -2.0 * K / Db, 1.0, 2.0 * Q * (K2 - 1.0) / Db,
             (Q - K + Q * K2) / Db};
        break;
    }
    case FilterType::AllPass1:
        // The numerator is the denominator reversed (b0 = a1, b1 = 1 = a0), so the magnitude is 1
        // at every frequency and only the phase changes.
        f = {(K - 1.0) / (K + 1.0), 1.0, 0.0, 1.0, (K - 1.0) / (K + 1.0), 0.0};
        break;
    case FilterType::LowPass1:
        f = {K / (1.0 + K), K / (1.0 + K), 0.0, 1.0, (K - 1.0) / (1.0 + K), 0.0};
        break;
    case FilterType::HighPass1:
        f = {-1.0 / (1.0 + K), 1.0 / (1.0 + K), 0.0, 1.0, (K - 1.0) / (1.0 + K), 0.0};
        break;
    case FilterType::AllPass2:
        f = {(1.0 - K / Q + K2) / D, 2.0 * (K2 - 1.0) / D,  1.0, 1.0,
             2.0 * (K2 - 1.0) / D,   (1.0 - K / Q + K2) / D};
        break;
    case FilterType::Bypass:
        f = {};
        break;
    case FilterType::ProtoLowPass1: {
        // Dividing K by the prototype coefficient A moves the first-order cutoff. With the default
        // CoefA of 0, M is infinite and the finite check fails.
        const double M = K / A;
        f = {M / (M + 1.0), M / (M + 1.0), 0.0, 1.0, (M - 1.0) / (M + 1.0), 0.0};
        break;
    }
    case FilterType::ProtoLowPass2: {
        const double Da = 1.0 + A * K + K2;
        f = {K2 / Da, 2.0 * K2 / Da, K2 / Da, 1.0, 2.0 * (K2 - 1.0) / Da, (1.0 - A * K + K2) / Da};
        break;
    }
    case FilterType::ProtoLowPass2AB: {
        const double Dc = 1.0 + (A / B) * K + K2 / B;
        f = {(K2 / B) / Dc, (2.0 * K2 / B) / Dc,       (K2 / B) / Dc,
             1.0,           2.0 * (K2 / B - 1.0) / Dc, (1.0 - (A / B) * K + K2 / B) / Dc};
        break;
    }
    case FilterType::ProtoHighPass1: {
        const double Ds = 1.0 + A * K;
        f = {1.0 / Ds, -1.0 / Ds, 0.0, 1.0, (A * K - 1.0) / Ds, 0.0};
        break;
    }
    case FilterType::ProtoHighPass2: {
        const double Da = 1.0 + A * K + K2;
        f = {1.0 / Da, -2.0 / Da, 1.0 / Da, 1.0, 2.0 * (K2 - 1.0) / Da, (1.0 - A * K + K2) / Da};
        break;
    }
    case FilterType::ProtoHighPass2AB: {
        const double Dd = 1.0 + A * K + B * K2;
        f = {1.0 / Dd,
             -2.0 / Dd,
             1.0 / Dd,
             1.0,
             2.0 * (B * K2 - 1.0) / Dd,
             (1.0 - A * K + B * K2) / Dd};
        break;
    }
    case FilterType::LowShelf: {
        const double sV = std::sqrt(V);
        if (Gain >= 0.0) {
            f = {(1.0 + sV * K / Q + V * K2) / D,
                 2.0 * (V * K2 - 1.0) / D,
                 (1.0 - sV * K / Q + V * K2) / D,
                 1.0,
                 2.0 * (K2 - 1.0) / D,
                 (1.0 - K / Q + K2) / D};
        } else {
            const double Dl = 1.0 + sV * K / Q + V * K2;
            f = {(1.0 + K / Q + K2) / Dl,   2.0 * (K2 - 1.0) / Dl,
                 (1.0 - K / Q + K2) / Dl,   1.0,
                 2.0 * (V * K2 - 1.0) / Dl, (1.0 - sV * K / Q + V * K2) / Dl};
        }
        break;
    }
    case FilterType::HighShelf: {
        const double sV = std::sqrt(V);
        if (Gain >= 0.0) {
            f = {(V + sV * K / Q + K2) / D, 2.0 * (K2 - V) / D,    (V - sV * K / Q + K2) / D, 1.0,
                 2.0 * (K2 - 1.0) / D,      (1.0 - K / Q + K2) / D};
        } else {
            // The cut inverts the boost. The former denominator over Dh becomes the numerator. The
            // former numerator becomes the denominator over Dg = Dh / V, which keeps a0 at 1: sI =
            // 1/√V = √V / V.
            const double Dh = V + sV * K / Q + K2;
            const double sI = std::sqrt(1.0 / V);
            const double Dg = 1.0 + sI * K / Q + K2 / V;
            f = {(1.0 + K / Q + K2) / Dh,   2.0 * (K2 - 1.0) / Dh,
                 (1.0 - K / Q + K2) / Dh,   1.0,
                 2.0 * (K2 / V - 1.0) / Dg, (1.0 - sI * K / Q + K2 / V) / Dg};
        }
        break;
    }
    default:
        return false;
    }
    // A Q of 0, a non-finite gain or a zero prototype coefficient has no filter.
    for (double c : {f.b0, f.b1, f.b2, f.a1, f.a2})
        if (!std::isfinite(c)) return false;
    out = f;
    return true;
}

void FilterCurve::ComputeResponse() {
    // A section that cannot be designed shows as a flat line: 0 dB, or 0 phase.
    if (!ComputeCoefficients()) {
        Response.fill(0.0);
        return;
    }
    const Biquad f{FilterCoefB[0], FilterCoefB[1], FilterCoefB[2],
                   FilterCoefA[0], FilterCoefA[1], FilterCoefA[2]};
    // PhaseMode 0 selects magnitude. Any other value selects phase, which needs the per-type
    // branch correction before it is stored.
    if (PhaseMode == 0) {
        biquadMagnitude(f, Response.data());
    } else {
        biquadPhase(f, Response.data());
        correctPhase();
    }
    Response.releaseIfFlat();
}

// The principal value of the arctangent lies in ±9 units; each type's phase is moved
// by 18 units (180°) onto its own continuous branch.
void FilterCurve::correctPhase() {
    constexpr double half = PhaseRange; // 180° = π × PhaseScale
    double* p = Response.data();
    constexpr int n = ResponseGridSize::Points;
    switch (Type) {
    // Leading types belong in [0, 18): a principal value of −8 (−80°) becomes +10 (100°).
    case FilterType::HighPass:
    case FilterType::ProtoHighPass2:
    case FilterType::ProtoHighPass2AB:
        for (int i = 0; i < n; ++i)
            p[i] = p[i] < 0.0 ? p[i] + half : p[i];
        break;
    // Lagging types belong in (−18, 0]: +8 becomes −10, i.e. −100°.
    case FilterType::LowPass:
    case FilterType::ProtoLowPass2:
    case FilterType::ProtoLowPass2AB:
    case FilterType::AllPass1:
        for (int i = 0; i < n; ++i)
            p[i] = p[i] > 0.0 ? p[i] - half : p[i];
        break;
    // The lagging fold comes first, then every point above the section's frequency moves up a half
    // turn. For example, −3 above Freq stays −3 after the fold and ends at +15.
    case FilterType::AllPass2: {
        const double* hz = ResponseGrid::instance().hz.data();
        for (int i = 0; i < n; ++i) {
            double v = p[i] > 0.0 ? p[i] - half : p[i];
            p[i] = hz[i] > Freq ? v + half : v;
        }
        break;
    }
    // A boosting low shelf is folded as lagging, a cutting one as leading. At exactly 0 dB the
    // principal value is kept.
    case FilterType::LowShelf:
        if (Gain > 0.0) {
            for (int i = 0; i < n; ++i)
                p[i] = p[i] > 0.0 ? p[i] - half : p[i];
        } else if (Gain < 0.0) {
            for (int i = 0; i < n; ++i)
                p[i] = p[i] < 0.0 ? p[i] + half : p[i];
        }
        break;
    // This mirrors the low shelf: a boost leads and a cut lags.
    case FilterType::HighShelf:
        if (Gain > 0.0) {
            for (int i = 0; i < n; ++i)
                p[i] = p[i] < 0.0 ? p[i] + half : p[i];
        } else if (Gain < 0.0) {
            for (int i = 0; i < n; ++i)
                p[i] = p[i] > 0.0 ? p[i] - half : p[i];
        }
        break;
    // Peak, BandPass, Bypass and the first-order types other than AllPass1 keep the principal
    // value.
    default:
        break;
    }
}
