/*
 * Sets widget colours by copying the widget's palette, changing roles in the copy and setting it
 * back, so colours already set in other roles are kept.
 */
#include "platform/WidgetColours.h"

#include <QPalette>
#include <QWidget>

namespace WidgetColours {

void setText(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    // Without a colour group, the role is set in every group, so disabled text takes the same
    // colour.
    palette.setColor(QPalette::WindowText, colour);
    widget.setPalette(palette);
}

void keepBoxWhenDisabled(QWidget& widget) {
    QPalette palette = widget.palette();
    // Only the Disabled Base colour changes, copied from the Active one; the greyed disabled text
    // comes from the palette as it stands.
    palette.setColor(QPalette::Disabled, QPalette::Base,
                     palette.color(QPalette::Active, QPalette::Base));
    widget.setPalette(palette);
}

void setForeground(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    // All three roles get the colour, so labels, edit text and button text all follow.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, colour);
    widget.setPalette(palette);
}

void setEditColours(QWidget& box, const QColor& text, const QColor& base) {
    QPalette palette = box.palette();
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Base, base);
    box.setPalette(palette);
}

void setBackground(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    widget.setPalette(palette);
    // Without automatic filling, a plain QWidget does not paint its Window role, and the colour
    // would not show.
    widget.setAutoFillBackground(true);
}

} // namespace WidgetColours
