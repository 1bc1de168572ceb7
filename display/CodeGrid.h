#pragma once
#include <array>
#include <cmath>

// The processor's code grids, shared by both families of converters between codes and
// physical values (Converters for the main window's services, the band-table conversions
// for the EQ windows and the response display). Frequency codes 0..300 step by 2^(1/30)
// with code 170 at 1 kHz; gain codes 0..240 step by 0.1 dB with code 120 at 0 dB; Q codes
// 0..100 index QTable.

// Ratio between neighbouring frequency codes: 2^(1/30).
constexpr double FreqStep = 1.023373891996775;

constexpr int FreqCodeMax = 300; // 20.16 kHz
constexpr int FreqCodeOneKHz = 170;
constexpr int GainCodeMax = 240;  // +12 dB
constexpr int GainCodeZero = 120; // 0 dB
constexpr int QCodeMax = 100;     // Q 128

// The band tables hold a frequency as its position: code - 170, -170..130.
constexpr int FreqPositionMin = -FreqCodeOneKHz;
constexpr int FreqPositionMax = FreqCodeMax - FreqCodeOneKHz;

// Hz of a frequency code: 1000 x FreqStep^(code - 170). Not clamped: callers that take a
// code from the processor or a file clamp it first (freqValueOfCode).
inline double hzOfFreqCode(int code) {
    return 1000.0 * std::pow(FreqStep, code - FreqCodeOneKHz);
}

// The unrounded frequency position of hz: log(hz / 1000) / log(FreqStep), i.e. the
// frequency code less 170. hz must be positive and finite; each converter rounds the result
// its own way.
inline double freqPositionOfHz(double hz) {
    return std::log(hz * 0.001) / std::log(FreqStep);
}

// dB of a gain code: (code - 120) x 0.1. Not clamped.
constexpr double dbOfGainCode(int code) {
    return (code - GainCodeZero) * 0.1;
}

// Q value of each Q code 0 to 100.
constexpr std::array<double, 101> QTable = {
    0.4,  0.42, 0.45, 0.47, 0.5,  0.53, 0.56,  0.59,  0.63,  0.67,  0.71, 0.75, 0.79, 0.84, 0.89,
    0.94, 1.0,  1.06, 1.12, 1.19, 1.26, 1.3,   1.4,   1.5,   1.6,   1.7,  1.8,  1.9,  2.0,  2.1,
    2.2,  2.4,  2.5,  2.7,  2.8,  3.0,  3.2,   3.4,   3.6,   3.8,   4.0,  4.2,  4.5,  4.8,  5.0,
    5.3,  5.7,  6.0,  6.3,  6.7,  7.1,  7.6,   8.0,   8.5,   9.0,   9.5,  10.1, 10.7, 11.3, 12.0,
    12.7, 13.5, 14.0, 15.0, 16.0, 17.0, 18.0,  19.0,  20.0,  21.0,  23.0, 24.0, 25.0, 27.0, 29.0,
    30.0, 32.0, 34.0, 36.0, 38.0, 40.0, 43.0,  45.0,  48.0,  51.0,  54.0, 57.0, 60.0, 64.0, 68.0,
    72.0, 76.0, 81.0, 85.0, 91.0, 96.0, 102.0, 108.0, 114.0, 121.0, 128.0};
