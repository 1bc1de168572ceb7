#pragma once

// One filter section of an EQ editor's response display: a biquad designed from
// type, frequency, gain and Q by the bilinear transform at 96 kHz, and its response
// on the 4096-point grid, as magnitude in dB or phase in units of 10 degrees.

#include "display/BiquadResponse.h"
#include "display/ResponseBuffer.h"
#include "display/ResponseConstants.h"

#include <array>
#include <cstdint>

// Coefficient scratch shared by every section: ComputeCoefficients writes it and
// ComputeResponse reads it at once. Numerator b0, b1, b2; denominator a0 (always 1), a1, a2.
extern std::array<double, 3> FilterCoefB;
extern std::array<double, 3> FilterCoefA;

class FilterCurve {
public:
    // HighShelf, 1000 Hz, 0 dB, Q 0.4: flat, so its response holds nothing and nothing is
    // computed for it.
    FilterCurve() = default;

    // Stores gain (dB), frequency (Hz), Q and type code, then computes the response.
    void SetFilter(double gain, double freq, double q, int type);
    // As SetFilter, also storing the analog prototype coefficients of types 11 to 16.
    void SetFilterCoef(double gain, double freq, double q, int type, float coefA, float coefB);

    // Designs the coefficients and fills Response in the current PhaseMode. A section
    // that cannot be designed (see ComputeCoefficients) gets a flat response. A flat
    // response keeps no storage.
    void ComputeResponse();

    // Writes FilterCoefB and FilterCoefA for this section. False, writing nothing, for a
    // type code outside 1 to 17, for a frequency that is 0, negative, non-finite or at
    // or above half the design rate, and for parameters that give a non-finite
    // coefficient (Q of 0, infinite gain, zero prototype coefficient).
    bool ComputeCoefficients() const;

    // The design of ComputeCoefficients as a value; false under the same conditions.
    bool Design(Biquad& out) const;

    float CoefA = 0.0f;
    float CoefB = 0.0f;
    std::uint8_t PhaseMode = 0; // 0 magnitude in dB, otherwise phase in units of 10°
    int Type = FilterType::HighShelf;
    double Freq = 1000.0;
    double Gain = 0.0;
    double Q = 0.4;
    ResponseBuffer Response;

private:
    void correctPhase();
};

// Component-wise sum of two complex numbers (re, im).
struct Complex {
    double re = 0.0;
    double im = 0.0;
};
Complex ComplexAdd(Complex x, Complex y);
// Modulus √(re² + im²).
double ComplexAbs(Complex x);
