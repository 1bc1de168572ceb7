// The plot's own mouse operations: pan (drag), zoom (Alt+drag), rubber band (Ctrl+drag)
// and the mouse readout. The EQ editors do not use them; they handle the plain events.
#include "display/LMyFFTDrawPhase.h"

#include <algorithm>
#include <cmath>

void LMyFFTDrawPhase::MouseDown1(TMouseButton button, TShiftState shift, int x, int y) {
    MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    const TShiftState keys = shift & (Shift::Shift | Shift::Alt | Shift::Ctrl | Shift::Left |
                                      Shift::Right | Shift::Middle);
    if (keys == (Shift::Alt | Shift::Left) || keys == (Shift::Alt | Shift::Right)) {
        zooming_ = true;
    } else if (keys == (Shift::Ctrl | Shift::Left)) {
        rubberBanding_ = true;
        if (MouseControl) {
            rubberStart_ = QPoint(x, y);
            rubberEnd_ = QPoint(x + 1, y + 1); // 2 x 2 pixels at the point
            update();
        }
    } else {
        panning_ = true;
    }
    lastMouse_ = QPoint(x, y);
}

void LMyFFTDrawPhase::MouseMove1(TShiftState shift, int x, int y) {
    MouseMove(shift, x, y);
    const int w = scale_.width, h = scale_.height;
    if (MouseControl && w > 0 && h > 0 && (panning_ || zooming_ || rubberBanding_)) {
        const bool logX = scale_.xFormat == TMyAxisFormat::Log;
        const bool logY = scale_.yFormat == TMyAxisFormat::Log;
        const double xSpan = logX ? scale_.logXMax - scale_.logXMin : scale_.xMax - scale_.xMin;
        const double ySpan = logY ? scale_.logYMax - scale_.logYMin : scale_.yMax - scale_.yMin;
        const double dx = (x - lastMouse_.x()) * xSpan / w;
        const double dy = (y - lastMouse_.y()) * ySpan / h;
        double x0 = logX ? scale_.logXMin : scale_.xMin, x1 = logX ? scale_.logXMax : scale_.xMax;
        double y0 = logY ? scale_.logYMin : scale_.yMin, y1 = logY ? scale_.logYMax : scale_.yMax;
        bool moved = false;
        if (panning_) {
            // The data follow the pointer: dragging right shows lower x, dragging down higher y.
            x0 -= dx;
            x1 -= dx;
            y0 += dy;
            y1 += dy;
            moved = true;
        } else if (zooming_) {
            // Right and up narrow the ranges about their centres, left and down widen them;
            // a step that would close or invert a range is not taken.
            if (x1 - x0 - 2 * dx > 0.0 && y1 - y0 + 2 * dy > 0.0) {
                x0 += dx;
                x1 -= dx;
                y0 -= dy;
                y1 += dy;
                moved = true;
            }
        } else {
            rubberEnd_ = QPoint(x, y);
            update();
        }
        if (moved) {
            auto un = [](bool log, double v) { return log ? std::pow(10.0, v) : v; };
            scale_.xMin = un(logX, x0);
            scale_.xMax = un(logX, x1);
            scale_.yMin = un(logY, y0);
            scale_.yMax = un(logY, y1);
            CompareMaxMin();
            CalculateLogMaxMin();
            DrawPlotsAndLabels();
        }
    }
    lastMouse_ = QPoint(x, y);
    mouseX_ = PlotX(x);
    mouseY_ = PlotY(y);
    if (!panning_ && !zooming_) DrawMouseCoord();
}

void LMyFFTDrawPhase::MouseUp1(TMouseButton button, TShiftState shift, int x, int y) {
    MouseUp(button, shift, x, y);
    panning_ = false;
    zooming_ = false;
    if (!rubberBanding_) return;
    rubberBanding_ = false;
    if (!MouseControl) return;
    update(); // erases the band
    // Dragged in any direction, the band's left and right edges give x, its bottom and top y.
    const QRect r = rubberRect();
    SetXYMinMax(PlotX(r.left()), PlotX(r.right()), PlotY(r.bottom()), PlotY(r.top()));
}

QRect LMyFFTDrawPhase::rubberRect() const {
    return QRect(QPoint(std::min(rubberStart_.x(), rubberEnd_.x()),
                        std::min(rubberStart_.y(), rubberEnd_.y())),
                 QPoint(std::max(rubberStart_.x(), rubberEnd_.x()),
                        std::max(rubberStart_.y(), rubberEnd_.y())));
}

void LMyFFTDrawPhase::DblClick1() {
    DblClick();
    if (!MouseControl) return;
    FindYMaxMin();
    FindXMaxMin();
    DrawPlotsAndLabels();
}
