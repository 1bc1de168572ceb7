/*
 * Centres a window's frame on the available area of its screen, falling back to the primary screen
 * and doing nothing when there is no screen at all.
 */
#include "platform/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace WindowPlacement {

void CentreOnScreen(QWidget& window) {
    QScreen* screen = window.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    QRect frame = window.frameGeometry();
    frame.moveCenter(area.center());
    // Only the top is clamped: a 1200 px frame on an area 1080 px high from 0 would start at -60
    // and is moved to 0, while the left edge may still be negative.
    window.move(frame.left(), std::max(frame.top(), area.top()));
}

} // namespace WindowPlacement
