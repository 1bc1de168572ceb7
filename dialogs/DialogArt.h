#pragma once
#include <QRect>

class QPainter;

// The drawings the small dialogs use in place of pictures.
namespace DialogArt {

// Dark blue-grey gradient behind white dialog texts.
void paintBackground(QPainter& painter, const QRect& rect);

// A round badge with a symbol: 'i' for information, '?' for a question.
void paintBadge(QPainter& painter, const QRect& rect, char symbol);

// The product's front panel, a small drawing for the About box.
void paintFrontPanel(QPainter& painter, const QRect& rect);

} // namespace DialogArt
