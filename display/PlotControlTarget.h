/*
 * Adapts the ResponseTarget interface to one LMyFFTDrawPhase control held by reference, passing
 * each call on with its arguments unchanged apart from the style conversion.
 */
#pragma once

// Hands a Plot's drawing to a response plot control: each operation is the control's own
// operation of the same name.

#include "display/LMyFFTDrawPhase.h"
#include "display/ResponseTarget.h"

class PlotControlTarget : public ResponseTarget {
public:
    // Only a reference is stored, so the control must outlive this target and any Plot drawing
    // through it.
    explicit PlotControlTarget(LMyFFTDrawPhase& control) : control_(control) {}

    void fftDraw(const double* y, int n, int id, ColorBgr color, int style) override {
        // The int style is cast straight to TMyPlotStyle; Plot::DrawSumCurve passes 0.
        control_.FFTDraw(y, n, id, color, static_cast<TMyPlotStyle>(style));
    }
    void drawBlock(double y, double x, ColorBgr color, int index, bool hidden, int kind) override {
        control_.DrawBlock(y, x, color, index, hidden, kind);
    }
    void setBlockParameter(int index, double freq, double gain, double q, int type) override {
        control_.SetBlockParameter(index, freq, gain, q, type);
    }
    void drawParam(int kind, double gain, double x, float freq, double q, ColorBgr color) override {
        control_.DrawParam(kind, gain, x, freq, q, color);
    }
    void drawCurveFill(int kind, const double* values, int n) override {
        control_.DrawCurveFill(kind, values, n);
    }
    void setCurveDisplay(bool show) override { control_.SetCurveDisplay(show); }

private:
    LMyFFTDrawPhase& control_;
};
