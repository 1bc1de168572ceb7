#pragma once
// A click as the window system delivers it: to the control's top-level window at the
// control's place, so that what the window system's input goes through (a modal window that
// blocks the window, a control covering another) applies as it does to a user's click.
// QTest's clicks on a widget are handed to the widget itself.
#include <QTest>
#include <QWidget>
#include <QWindow>

inline void clickThroughWindow(QWidget& control, QPoint at) {
    QWidget* window = control.window();
    window->winId(); // the native window exists from here on
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, control.mapTo(window, at));
}

inline void clickThroughWindow(QWidget& control) {
    clickThroughWindow(control, control.rect().center());
}
