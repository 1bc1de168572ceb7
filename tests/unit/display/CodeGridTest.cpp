/*
 * Checks the code grids: frequency code c maps to 1000 * 2^((c - 170) / 30) Hz, its position is c
 * less 170, and gain code c maps to (c - 120) / 10 dB.
 */
#include "display/CodeGrid.h"

#include <gtest/gtest.h>

// The grids every converter shares: a wrong step, centre or offset here moves every
// frequency and gain the editors show and send.
TEST(CodeGridTest, FrequencyCodesStepByAThirtiethOfAnOctaveFromOneKHz) {
    // Codes 140, 170 and 200 lie whole octaves from 1 kHz, so they are held to 1e-9 or matched
    // exactly. The others are compared with printed values, so their tolerances are looser. For
    // example, code 300 gives 1000 * 2^(130/30), about 20158.7.
    const struct {
        int code;
        double hz;
        double tolerance;
    } cases[] = {
        {0, 19.69, 0.01},   {140, 500.0, 1e-9},  {169, 977.16, 0.01},
        {170, 1000.0, 0.0}, {200, 2000.0, 1e-9}, {300, 20158.7, 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_NEAR(hzOfFreqCode(c.code), c.hz, c.tolerance);
    }
}

TEST(CodeGridTest, FrequencyPositionIsTheCodeLess170) {
    EXPECT_EQ(freqPositionOfHz(1000.0), 0.0);
    EXPECT_NEAR(freqPositionOfHz(2000.0), 30.0, 1e-9);
    EXPECT_NEAR(freqPositionOfHz(500.0), -30.0, 1e-9);
    for (int code = 0; code <= FreqCodeMax; ++code) {
        SCOPED_TRACE(code);
        EXPECT_NEAR(freqPositionOfHz(hzOfFreqCode(code)), code - FreqCodeOneKHz, 1e-9);
    }
    EXPECT_EQ(FreqPositionMin, -170);
    EXPECT_EQ(FreqPositionMax, 130);
}

TEST(CodeGridTest, GainCodesStepByATenthOfADecibelFrom120) {
    const struct {
        int code;
        double dB;
    } cases[] = {{0, -12.0}, {119, -0.1}, {120, 0.0}, {121, 0.1}, {240, 12.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_NEAR(dbOfGainCode(c.code), c.dB, 1e-12);
    }
}
