#pragma once
// A window closed as the window manager closes it (its title bar's close box, Alt+F4): the
// close reaches the window's native window, which hands the widget a spontaneous close event,
// as a window manager's close request does. The program's own close() is not spontaneous.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

// True when the window took the close.
inline bool closeByWindowManager(QWidget& window) {
    window.winId(); // the native window exists from here on
    QWindow* handle = window.windowHandle();
    if (!handle) return false;
    QCloseEvent close;
    QCoreApplication::sendEvent(handle, &close);
    return close.isAccepted();
}
