#pragma once

// What Plot draws on: the response plot control of an EQ editor. Plot only needs
// these six operations, so the computation can be used and tested without a
// window. The plot control implements them (or an adapter forwards them): each is
// the control's operation of the same name (FFTDraw, DrawBlock, SetBlockParameter,
// DrawParam, DrawCurveFill, SetCurveDisplay).

#include "display/ResponseConstants.h"

class ResponseTarget {
public:
    virtual ~ResponseTarget() = default;

    // FFTDraw: a curve of n y values at x = 0 … n − 1, plot id `id`. Non-finite
    // values are points the control must skip.
    virtual void fftDraw(const double* y, int n, int id, ColorBgr color, int style) = 0;
    // DrawBlock: marker `index` at data position (x, y).
    virtual void drawBlock(double y, double x, ColorBgr color, int index, bool hidden,
                           int kind) = 0;
    // SetBlockParameter: the marker's parameters for the parameter texts.
    virtual void setBlockParameter(int index, double freq, double gain, double q, int type) = 0;
    // DrawParam: the highlighted band's parameter box.
    virtual void drawParam(int kind, double gain, double x, float freq, double q,
                           ColorBgr color) = 0;
    // DrawCurveFill: the highlighted band's filled curve (n ≤ 4096 values).
    virtual void drawCurveFill(int kind, const double* values, int n) = 0;
    // SetCurveDisplay: show or hide the parameter box and filled curve.
    virtual void setCurveDisplay(bool show) = 0;
};
