#pragma once
#include <QColor>

class QWidget;

// Colours given through the palette. A style sheet would do the same in one line, but every
// widget under a style sheet is polished by the style-sheet style, which keeps its own rules
// for each of them (several kB a widget, for every form built at start) and slows the start.
namespace WidgetColours {

// The colour of texts drawn on the window face (labels, radio buttons, check boxes, group
// box titles); the widget's children take it over unless they set their own.
void setText(QWidget& widget, const QColor& colour);

// A disabled edit box under the widget keeps the box colour of an enabled one; only its
// text greys.
void keepBoxWhenDisabled(QWidget& widget);

// One widget's own text in every role a text can take (a radio button's dot follows it too).
void setForeground(QWidget& widget, const QColor& colour);

// The colour of the text typed into an edit box and the box behind it.
void setEditColours(QWidget& box, const QColor& text, const QColor& base);

// Fills the widget's background with a colour of its own.
void setBackground(QWidget& widget, const QColor& colour);

} // namespace WidgetColours
