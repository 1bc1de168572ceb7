// Lets the compiler turn the selects below into vector blends: the code never enables
// floating-point traps, so a comparison may be evaluated on every lane. Products are
// never fused into multiply-adds: at low frequencies the sums b0 + b1·cos w + b2·cos 2w
// cancel almost completely, and a fused rounding there would move the result away
// from the plain formula's by up to 1e-6 dB. Clang has no per-file optimize pragma; it
// is told the contraction rule alone.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#else
#pragma GCC optimize("no-trapping-math", "fp-contract=off")
#endif

#include "display/BiquadResponse.h"

#include "display/ResponseGrid.h"

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

namespace {

constexpr int N = ResponseGridSize::Points;

// One section's denominator A and numerator B at a grid point (cos w, sin w, cos 2w, sin 2w),
// the terms summed in the order of A = a0 + a1·e^(−jw) + a2·e^(−2jw). Every loop below takes
// them from here, so a cascade rounds as its sections do.
struct SectionParts {
    double reA, imA, reB, imB;
};
[[gnu::always_inline]] inline SectionParts sectionAt(const Biquad& f, double c1, double s1,
                                                     double c2, double s2) {
    return {(f.a0 + f.a1 * c1) + f.a2 * c2, f.a1 * s1 + f.a2 * s2, (f.b0 + f.b1 * c1) + f.b2 * c2,
            f.b1 * s1 + f.b2 * s2};
}

constexpr std::uint64_t MantissaMask = 0x000FFFFFFFFFFFFFull;
constexpr std::uint64_t ExponentOne = 0x3FF0000000000000ull; // the bits of 1.0
constexpr double Ln2Hi = 6.93147180369123816490e-01;
constexpr double Ln2Lo = 1.90821492927058770002e-10;
constexpr double DbPerNeper = 10.0 / std::numbers::ln10; // 10·log10(x) = ln(x) × this

// The exponent of the normal double with these bits, as a double, without an integer
// conversion: 2^52 + the biased exponent in the mantissa of a double, minus 2^52 and the bias.
[[gnu::always_inline]] inline double exponentOf(std::uint64_t bits) {
    return std::bit_cast<double>(0x4330000000000000ull | (bits >> 52)) -
           (4503599627370496.0 + 1023.0);
}

// Natural logarithm of a positive, normal, finite x, absolute error below 1e-14.
// x = m·2^e with m in [√½, √2); ln m = 2·atanh(s), s = (m − 1)/(m + 1), |s| ≤ 0.1716.
inline double lnNormal(double x) {
    const auto bits = std::bit_cast<std::uint64_t>(x);
    double m = std::bit_cast<double>((bits & MantissaMask) | ExponentOne);
    double e = exponentOf(bits);
    const bool high = m > std::numbers::sqrt2;
    m = high ? m * 0.5 : m;
    e = high ? e + 1.0 : e;
    const double s = (m - 1.0) / (m + 1.0);
    const double z = s * s;
    const double p =
        1.0 +
        z * (1.0 / 3 +
             z * (1.0 / 5 + z * (1.0 / 7 + z * (1.0 / 9 + z * (1.0 / 11 +
                                                               z * (1.0 / 13 + z * (1.0 / 15)))))));
    return e * Ln2Hi + (e * Ln2Lo + 2.0 * s * p);
}

// atan(num/den) for finite num and den. The angle θ = atan(a/b), a = min, b = max of
// |num|, |den|, lies in [0, π/4]; it is reduced by the nearest multiple φ = kπ/16 by
// a rotation, leaving |tan(θ − φ)| ≤ tan(π/32), where seven series terms suffice.
inline double atanRatio(double num, double den) {
    const double an = std::fabs(num);
    const double ad = std::fabs(den);
    const bool swapped = an > ad;
    const double a = swapped ? ad : an;
    const double b = swapped ? an : ad;
    // tan((2k − 1)π/32), k = 1..4: the boundaries between the reduction angles.
    constexpr double t1 = 0.09849140335716425;
    constexpr double t2 = 0.30334668360734240;
    constexpr double t3 = 0.53451113595079160;
    constexpr double t4 = 0.82067879082866030;
    constexpr double c1 = 0.98078528040323043, s1 = 0.19509032201612825;
    constexpr double c2 = 0.92387953251128674, s2 = 0.38268343236508978;
    constexpr double c3 = 0.83146961230254524, s3 = 0.55557023301960218;
    constexpr double c4 = 0.70710678118654752, s4 = 0.70710678118654752;
    constexpr double pi16 = std::numbers::pi / 16;
    double c = 1.0, s = 0.0, phi = 0.0;
    c = a > b * t1 ? c1 : c;
    s = a > b * t1 ? s1 : s;
    phi = a > b * t1 ? pi16 : phi;
    c = a > b * t2 ? c2 : c;
    s = a > b * t2 ? s2 : s;
    phi = a > b * t2 ? 2 * pi16 : phi;
    c = a > b * t3 ? c3 : c;
    s = a > b * t3 ? s3 : s;
    phi = a > b * t3 ? 3 * pi16 : phi;
    c = a > b * t4 ? c4 : c;
    s = a > b * t4 ? s4 : s;
    phi = a > b * t4 ? 4 * pi16 : phi;
    const double u = (a * c - b * s) / (b * c + a * s);
    const double z = u * u;
    const double r =
        u * (1.0 -
             z * (1.0 / 3 -
                  z * (1.0 / 5 - z * (1.0 / 7 - z * (1.0 / 9 - z * (1.0 / 11 - z * (1.0 / 13)))))));
    double theta = phi + r;
    theta = swapped ? std::numbers::pi / 2 - theta : theta;
    const bool negative = (num < 0.0) != (den < 0.0);
    return negative ? -theta : theta;
}

// On x86-64 each exported loop is built three times, for the baseline processor, for one
// with AVX2 and FMA and for one with AVX-512 (twice the lanes, and twice the registers, so
// a cascade's coefficients stay in them), and the best one is chosen when the program
// loads. No clone fuses products (see the top of the file), so all give the same results.
// Other architectures and other compilers build the one portable loop: clang 14 names the
// chooser apart from the function, so callers in other files find no definition. Not under
// the thread sanitizer either: its instrumented choosers run before the sanitizer is set up
// and crash the program as it loads.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__ELF__) &&         \
    !defined(__SANITIZE_THREAD__)
#define ZX_VECTOR_CLONES                                                                           \
    __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define ZX_VECTOR_CLONES
#endif

} // namespace

ZX_VECTOR_CLONES void biquadMagnitude(const Biquad& f, double* out) {
    const ResponseGrid& g = ResponseGrid::instance();
    const double* c1 = g.cos1.data();
    const double* s1 = g.sin1.data();
    const double* c2 = g.cos2.data();
    const double* s2 = g.sin2.data();
    for (int i = 0; i < N; ++i) {
        const auto [reA, imA, reB, imB] = sectionAt(f, c1[i], s1[i], c2[i], s2[i]);
        out[i] = (reB * reB + imB * imB) / (reA * reA + imA * imA);
    }
    double unusual = 0.0; // set to 1 by a point the fast path cannot take
    for (int i = 0; i < N; ++i) {
        const double x = out[i];
        unusual = (x >= DBL_MIN && x <= DBL_MAX) ? unusual : 1.0;
        out[i] = lnNormal(x) * DbPerNeper;
    }
    if (unusual == 0.0) return;
    // Zero, subnormal, infinite or NaN power ratios: the plain formula's value.
    for (int i = 0; i < N; ++i) {
        const auto [reA, imA, reB, imB] = sectionAt(f, c1[i], s1[i], c2[i], s2[i]);
        const double x = (reB * reB + imB * imB) / (reA * reA + imA * imA);
        if (!(x >= DBL_MIN && x <= DBL_MAX))
            out[i] = -20.0 * std::log10(std::sqrt(reA * reA + imA * imA) /
                                        std::sqrt(reB * reB + imB * imB));
    }
}

ZX_VECTOR_CLONES void biquadPhase(const Biquad& f, double* out) {
    const ResponseGrid& g = ResponseGrid::instance();
    const double* c1 = g.cos1.data();
    const double* s1 = g.sin1.data();
    const double* c2 = g.cos2.data();
    const double* s2 = g.sin2.data();
    double unusual = 0.0; // set to 1 by a point the fast path cannot take
    for (int i = 0; i < N; ++i) {
        const auto [reA, imA, reB, imB] = sectionAt(f, c1[i], s1[i], c2[i], s2[i]);
        const double num = imA * reB - reA * imB;
        const double den = reA * reB + imA * imB;
        unusual = (std::fabs(num) <= DBL_MAX && std::fabs(den) <= DBL_MAX) ? unusual : 1.0;
        out[i] = -atanRatio(num, den) * PhaseScale;
    }
    if (unusual == 0.0) return;
    for (int i = 0; i < N; ++i) {
        const auto [reA, imA, reB, imB] = sectionAt(f, c1[i], s1[i], c2[i], s2[i]);
        const double num = imA * reB - reA * imB;
        const double den = reA * reB + imA * imB;
        if (!(std::fabs(num) <= DBL_MAX && std::fabs(den) <= DBL_MAX))
            out[i] = -std::atan(num / den) * PhaseScale;
    }
}

namespace {

// The cascades' products stay usable far beyond any section this program designs; a
// product outside this range would cost the result its precision.
constexpr double CascadeSmallest = 1e-200;
constexpr double CascadeLargest = 1e200;
constexpr int BlockPoints = 512; // points whose products wait in L1 for their arctangent

// 2·atanh(s) = ln((1 + s) / (1 − s)) for |s| ≤ 0.1716, absolute error below 1e-14: the
// series of lnNormal, summed in pairs of terms (Estrin's scheme) for a shorter chain of
// dependent operations.
[[gnu::always_inline]] inline double lnSeries(double s) {
    const double z = s * s;
    const double z2 = z * z;
    const double z4 = z2 * z2;
    const double p01 = 1.0 + z * (1.0 / 3);
    const double p23 = 1.0 / 5 + z * (1.0 / 7);
    const double p45 = 1.0 / 9 + z * (1.0 / 11);
    const double p67 = 1.0 / 13 + z * (1.0 / 15);
    return 2.0 * s * ((p01 + z2 * p23) + z4 * (p45 + z2 * p67));
}

// lnNormal with the series of lnSeries.
[[gnu::always_inline]] inline double lnOf(double x) {
    const auto bits = std::bit_cast<std::uint64_t>(x);
    double m = std::bit_cast<double>((bits & MantissaMask) | ExponentOne);
    double e = exponentOf(bits);
    const bool high = m > std::numbers::sqrt2;
    m = high ? m * 0.5 : m;
    e = high ? e + 1.0 : e;
    return e * Ln2Hi + (e * Ln2Lo + lnSeries((m - 1.0) / (m + 1.0)));
}

// Natural logarithm of b / a for positive, normal, finite b and a, absolute error below
// 1e-14, with one division where lnNormal(b / a) takes two. The mantissas mb, ma of b and a
// lie in [1, 2); ma is doubled or halved so that their ratio lies in [√½, √2), and then
// s = (mb − ma) / (mb + ma), whose numerator is exact.
[[gnu::always_inline]] inline double lnRatio(double b, double a) {
    const auto bitsB = std::bit_cast<std::uint64_t>(b);
    const auto bitsA = std::bit_cast<std::uint64_t>(a);
    const double mb = std::bit_cast<double>((bitsB & MantissaMask) | ExponentOne);
    double ma = std::bit_cast<double>((bitsA & MantissaMask) | ExponentOne);
    double e = exponentOf(bitsB) - exponentOf(bitsA);
    const bool high = mb >= ma * std::numbers::sqrt2;
    const bool low = mb * std::numbers::sqrt2 < ma;
    ma = high ? ma * 2.0 : ma;
    ma = low ? ma * 0.5 : ma;
    e = high ? e + 1.0 : e;
    e = low ? e - 1.0 : e;
    return e * Ln2Hi + (e * Ln2Lo + lnSeries((mb - ma) / (mb + ma)));
}

// The crossover's sections all have the numerator b0·(1 + z⁻¹)ⁿ (low-pass, n = 1 or 2)
// or b0·(1 − z⁻¹)ⁿ (high-pass), with b1 and b2 exact multiples of b0 as the designs
// write them. Such a cascade's numerator power is then G·|1 ± e^(−jw)|^(2N), N the sum
// of the orders, and its logarithm needs no work per section: ln G plus N times the
// grid's ln|1 ± e^(−jw)|², worked out once.
//
// That logarithm is exact, whereas the section loops round each |B|² where its terms
// cancel: near 0 Hz for (1 − z⁻¹) and near 48 kHz for (1 + z⁻¹). There the results would
// differ from the section-by-section evaluation by more than rounding (up to 1e-6 dB at
// 1 Hz), so those points keep the section loops: below grid point 2432 (555 Hz) for a
// high-pass cascade and from point 4064 (46.2 kHz) for a low-pass one. Beyond them a
// section's rounding moves its |B|² by less than 3e-12 dB.
constexpr int HighPassRoundedEnd = 2432;
constexpr int LowPassRoundedBegin = 4064;

struct NumeratorGrid {
    alignas(64) std::array<double, N> lowPass;  // ln|1 + e^(−jw)|² = ln(4 cos²(w/2))
    alignas(64) std::array<double, N> highPass; // ln|1 − e^(−jw)|² = ln(4 sin²(w/2))
};

const NumeratorGrid& numeratorGrid() {
    static const NumeratorGrid grid = [] {
        NumeratorGrid g;
        for (int i = 0; i < N; ++i) {
            const double half = ResponseGrid::angleAt(i) / 2.0;
            g.lowPass[static_cast<std::size_t>(i)] = 2.0 * std::log(2.0 * std::cos(half));
            g.highPass[static_cast<std::size_t>(i)] = 2.0 * std::log(2.0 * std::sin(half));
        }
        return g;
    }();
    return grid;
}

// A cascade's numerator when it has the form above.
struct SharedNumerator {
    bool highPass = false;
    double order = 0.0;  // N
    double lnGain = 0.0; // ln G, G the product of the sections' b0²
};

std::optional<SharedNumerator> sharedNumeratorOf(const Biquad* f, int count) {
    SharedNumerator num;
    int lowPass = 0;
    for (int k = 0; k < count; ++k) {
        const Biquad& q = f[k];
        if (q.b0 == 0.0) return std::nullopt;
        if (q.b1 == 2.0 * q.b0 && q.b2 == q.b0) {
            ++lowPass;
            num.order += 2.0;
        } else if (q.b1 == q.b0 && q.b2 == 0.0) {
            ++lowPass;
            num.order += 1.0;
        } else if (q.b1 == -2.0 * q.b0 && q.b2 == q.b0) {
            num.order += 2.0;
        } else if (q.b1 == -q.b0 && q.b2 == 0.0) {
            num.order += 1.0;
        } else {
            return std::nullopt;
        }
        num.lnGain += 2.0 * std::log(std::fabs(q.b0));
    }
    if (count == 0 || (lowPass != 0 && lowPass != count)) return std::nullopt;
    num.highPass = lowPass == 0;
    return num;
}

// The loops of the cascades for a fixed number of sections, so each point's products stay
// in registers and the grid is read once per point.
template <int Count>
[[gnu::always_inline]] inline bool cascadeMagnitudeOf(const Biquad* f, double* out) {
    const ResponseGrid& g = ResponseGrid::instance();
    Biquad s[Count > 0 ? Count : 1];
    for (int k = 0; k < Count; ++k)
        s[k] = f[k];
    const double* c1 = g.cos1.data();
    const double* s1 = g.sin1.data();
    const double* c2 = g.cos2.data();
    const double* s2 = g.sin2.data();
    // Points [roundedBegin, roundedEnd) take the products of the sections' |B|² and |A|²;
    // the others the shared numerator.
    const std::optional<SharedNumerator> num = sharedNumeratorOf(s, Count);
    int roundedBegin = 0;
    int roundedEnd = N;
    if (num && num->highPass) roundedEnd = HighPassRoundedEnd;
    if (num && !num->highPass) roundedBegin = LowPassRoundedBegin;
    double unusual = 0.0; // set to 1 by a point the products cannot take
    // One pass per range: the products stay in registers and the logarithm is written at once.
    for (int i = roundedBegin; i < roundedEnd; ++i) {
        double b = 1.0;
        double a = 1.0;
#pragma GCC unroll 8
        for (int k = 0; k < Count; ++k) {
            const auto [reA, imA, reB, imB] = sectionAt(s[k], c1[i], s1[i], c2[i], s2[i]);
            b *= reB * reB + imB * imB;
            a *= reA * reA + imA * imA;
        }
        const bool usable = b >= CascadeSmallest && b <= CascadeLargest && a >= CascadeSmallest &&
                            a <= CascadeLargest;
        unusual = usable ? unusual : 1.0;
        out[i] = lnRatio(b, a) * DbPerNeper;
    }
    if (!num) return unusual == 0.0;
    const double* lnBase =
        num->highPass ? numeratorGrid().highPass.data() : numeratorGrid().lowPass.data();
    const double order = num->order;
    const double lnGain = num->lnGain;
    const int sharedBegin = roundedBegin == 0 ? roundedEnd : 0;
    const int sharedEnd = roundedBegin == 0 ? N : roundedBegin;
    for (int i = sharedBegin; i < sharedEnd; ++i) {
        double a = 1.0;
#pragma GCC unroll 8
        for (int k = 0; k < Count; ++k) {
            const SectionParts p = sectionAt(s[k], c1[i], s1[i], c2[i], s2[i]); // B unused
            a *= p.reA * p.reA + p.imA * p.imA;
        }
        const bool usable = a >= CascadeSmallest && a <= CascadeLargest;
        unusual = usable ? unusual : 1.0;
        out[i] = ((lnGain + order * lnBase[i]) - lnOf(a)) * DbPerNeper;
    }
    return unusual == 0.0;
}

template <int Count>
[[gnu::always_inline]] inline bool cascadePhaseOf(const Biquad* f, bool lagging, double* out) {
    const ResponseGrid& g = ResponseGrid::instance();
    Biquad s[Count > 0 ? Count : 1];
    for (int k = 0; k < Count; ++k)
        s[k] = f[k];
    const double halfTurn = lagging ? -PhaseRange : PhaseRange;
    double unusual = 0.0; // set to 1 by a point the product cannot take
    for (int base = 0; base < N; base += BlockPoints) {
        const double* c1 = g.cos1.data() + base;
        const double* s1 = g.sin1.data() + base;
        const double* c2 = g.cos2.data() + base;
        const double* s2 = g.sin2.data() + base;
        double* o = out + base;
        double imaginary[BlockPoints]; // of the product; out takes its real part
        double turns[BlockPoints];     // crossings of the imaginary axis
        for (int i = 0; i < BlockPoints; ++i) {
            double re = 1.0;
            double im = 0.0;
            double t = 0.0;
#pragma GCC unroll 8
            for (int k = 0; k < Count; ++k) {
                const auto [reA, imA, reB, imB] = sectionAt(s[k], c1[i], s1[i], c2[i], s2[i]);
                // B·conj(A): the section's response scaled by |A|², so of the same phase.
                const double reH = reA * reB + imA * imB;
                const double imH = reA * imB - imA * reB;
                const double r = re * reH - im * imH;
                im = re * imH + im * reH;
                // A section turns the product by less than a half turn, so a change of
                // the real part's sign is one crossing of the imaginary axis.
                t += (re < 0.0) != (r < 0.0) ? 1.0 : 0.0;
                re = r;
            }
            o[i] = re;
            imaginary[i] = im;
            turns[i] = t;
        }
        for (int i = 0; i < BlockPoints; ++i) {
            const double re = o[i];
            const double im = imaginary[i];
            const double size = std::fabs(re) + std::fabs(im);
            unusual = (size >= CascadeSmallest && size <= CascadeLargest) ? unusual : 1.0;
            o[i] = atanRatio(im, re) * PhaseScale + turns[i] * halfTurn;
        }
    }
    return unusual == 0.0;
}

} // namespace

ZX_VECTOR_CLONES bool cascadeMagnitude(const Biquad* f, int count, double* out) {
    switch (count) {
    case 0:
        return cascadeMagnitudeOf<0>(f, out);
    case 1:
        return cascadeMagnitudeOf<1>(f, out);
    case 2:
        return cascadeMagnitudeOf<2>(f, out);
    case 3:
        return cascadeMagnitudeOf<3>(f, out);
    case 4:
        return cascadeMagnitudeOf<4>(f, out);
    case 5:
        return cascadeMagnitudeOf<5>(f, out);
    default:
        return false;
    }
}

ZX_VECTOR_CLONES bool cascadePhase(const Biquad* f, int count, bool lagging, double* out) {
    switch (count) {
    case 0:
        return cascadePhaseOf<0>(f, lagging, out);
    case 1:
        return cascadePhaseOf<1>(f, lagging, out);
    case 2:
        return cascadePhaseOf<2>(f, lagging, out);
    case 3:
        return cascadePhaseOf<3>(f, lagging, out);
    case 4:
        return cascadePhaseOf<4>(f, lagging, out);
    case 5:
        return cascadePhaseOf<5>(f, lagging, out);
    default:
        return false;
    }
}
