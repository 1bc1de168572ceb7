/*
 * Converts the plot's 0x00BBGGRR colour words into Qt colours. A word with the system flag is
 * looked up in the application palette at the moment of the call.
 */
#include "display/PlotTypes.h"

#include <QGuiApplication>
#include <QPalette>

QColor toQColor(PlotColor c) {
    if ((c & 0xFF000000u) == PlotColors::SystemFlag) {
        switch (c & 0xFFu) {
        case 0x0F:
            return QGuiApplication::palette().color(QPalette::Button);
        case 0x0A:
            return QColor(0xB4, 0xB4, 0xB4);
        case 0x05:
            return QGuiApplication::palette().color(QPalette::Base);
        case 0x08:
            return QGuiApplication::palette().color(QPalette::Text);
        default:
            return QColor(0x80, 0x80, 0x80);
        }
    }
    // The low byte is red, the next is green and the third is blue. For example, 0x0000FF gives
    // pure red.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
