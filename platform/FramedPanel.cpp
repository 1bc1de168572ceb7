#include "platform/FramedPanel.h"

#include <QPainter>

FramedPanel::FramedPanel(const QColor& face, const QColor& edge, int cornerRadius, QWidget* parent)
    : QWidget(parent), face_(face), edge_(edge), cornerRadius_(cornerRadius) {}

void FramedPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The edge runs along the outermost pixels, the face fills what lies inside it.
    const QRectF edge = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(edge_, 1));
    p.setBrush(face_);
    if (cornerRadius_ > 0) {
        p.setRenderHint(QPainter::Antialiasing);
        p.drawRoundedRect(edge, cornerRadius_, cornerRadius_);
    } else {
        p.drawRect(edge);
    }
}
